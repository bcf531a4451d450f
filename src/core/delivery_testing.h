// Test-only: let the next delivery read the inspection switch again.
#ifndef TALLYHAWK_CORE_DELIVERY_TESTING_H
#define TALLYHAWK_CORE_DELIVERY_TESTING_H

void ResetInspectionSwitchForTesting();

#endif
