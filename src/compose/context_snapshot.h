// The five page context records as they stood when an event was posted.
// Immutable once built, so every task posted while the records did not
// change shares one snapshot instead of copying five records each.
#ifndef TALLYHAWK_COMPOSE_CONTEXT_SNAPSHOT_H
#define TALLYHAWK_COMPOSE_CONTEXT_SNAPSHOT_H

#include "compose/element_info.h"

struct ContextSnapshot {
  ElementInfo clickPage;
  ElementInfo refPage;
  ElementInfo creationPage;
  ElementInfo creationElement;
  ElementInfo lastClickElement;
};

#endif
