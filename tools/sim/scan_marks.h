// Which box of a scan's picture each of the scan's own events belongs to: an
// impression or its end to an element with that "zr_eid", a page in or out
// to a page with that "zr_pgid", collected for an impression or a page in
// and not collected for an end or a page out. Among boxes with the same id
// the event goes to the one whose parameters its "udf_kv" carries, then to
// one no other event took, then to one whose verdict changed since the scan
// before, so a burst of look-alike tiles marks each tile once.
#ifndef TALLYHAWK_TOOLS_SIM_SCAN_MARKS_H
#define TALLYHAWK_TOOLS_SIM_SCAN_MARKS_H

#include <string>
#include <vector>

#include "sim/scan_record.h"

namespace sim {

struct ScanMarks {
  // Per view of the scan, in the scan's order: the marked event names.
  std::vector<std::vector<std::string>> perView;
  // Events with no box to mark (the object left the tree), as text.
  std::vector<std::string> unplaced;
};

// True for the events a scan reports: zr_imp, zr_imp_end, zr_pgin, zr_pgout.
bool IsScanEvent(const std::string& name);

ScanMarks MarkScanEvents(const ScanRecord& scan);

}  // namespace sim

#endif
