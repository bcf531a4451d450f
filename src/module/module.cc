// The shared module's own translation unit: it pins the exported entry
// points into the link, so the whole-archive layers resolve around them.
#include "tallyhawk/tallyhawk.h"

namespace {
[[maybe_unused]] ITallyhawk* (*const kReporterEntry)() = &Ko_GetTallyhawk;
[[maybe_unused]] IReportWindowMgr* (*const kWindowMgrEntry)() = &Ko_GetReportWindowMgr;
}  // namespace
