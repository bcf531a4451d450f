// COM identity: two references name the same object when both answer the
// same IUnknown reference.
#ifndef TALLYHAWK_HOST_COM_IDENTITY_H
#define TALLYHAWK_HOST_COM_IDENTITY_H

#include "tallyhawk/com.h"

namespace Tallyhawk {

// Null equals only null. Otherwise each object is asked for IUnknown and the
// two answers are compared (both released again). An object that refuses
// IUnknown, or answers it with null, answers null: all such objects are the
// same object as one another.
bool IsSameObject(IUnknown* a, IUnknown* b);

}  // namespace Tallyhawk

#endif
