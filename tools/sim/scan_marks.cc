// Matching a scan's events to the boxes of its picture.
#include "sim/scan_marks.h"

#include <json/json.h>

#include <map>
#include <sstream>

namespace sim {
namespace {

bool Collected(const NodeView& view) { return view.verdict == Verdict::kCollected; }

// "udf_kv" as an object; null when it is none.
Json::Value UdfKv(const fakehost::RecordedEvent& event) {
  Json::Value value;
  std::string errors;
  std::istringstream in(event.Get("udf_kv"));
  if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors) || !value.isObject())
    return Json::Value();
  return value;
}

// True when every "key=value" of `params` (pairs split at "&") is in `udf`.
bool CarriesParams(const Json::Value& udf, const std::string& params) {
  if (params.empty() || !udf.isObject()) return false;
  std::istringstream pairs(params);
  std::string pair;
  while (std::getline(pairs, pair, '&')) {
    const size_t eq = pair.find('=');
    if (eq == 0 || eq == std::string::npos) continue;
    const Json::Value& value = udf[pair.substr(0, eq)];
    if (!value.isString() || value.asString() != pair.substr(eq + 1)) return false;
  }
  return true;
}

}  // namespace

bool IsScanEvent(const std::string& name) {
  return name == "zr_imp" || name == "zr_imp_end" || name == "zr_pgin" || name == "zr_pgout";
}

ScanMarks MarkScanEvents(const ScanRecord& scan) {
  ScanMarks marks;
  marks.perView.resize(scan.views.size());
  std::map<std::string, bool> before;  // view id -> collected in the scan before
  for (const auto& view : scan.previous) before[view.id] = Collected(view);
  // Views by element id and by page id, so an event looks at its own only.
  std::map<std::string, std::vector<size_t>> byElement, byPage;
  for (size_t i = 0; i < scan.views.size(); ++i) {
    if (scan.views[i].hasElementId) byElement[scan.views[i].elementId].push_back(i);
    if (scan.views[i].hasPageId) byPage[scan.views[i].pageId].push_back(i);
  }
  const std::vector<size_t> none;
  for (const auto& event : scan.events) {
    if (!IsScanEvent(event.name)) continue;
    const bool element = event.name.rfind("zr_imp", 0) == 0;
    const bool entering = event.name == "zr_imp" || event.name == "zr_pgin";
    const std::string id = event.Get(element ? "zr_eid" : "zr_pgid");
    const Json::Value udf = UdfKv(event);
    const auto& index = element ? byElement : byPage;
    const auto same = index.find(id);
    int best = -1;
    size_t chosen = 0;
    for (const size_t i : same == index.end() ? none : same->second) {
      const NodeView& view = scan.views[i];
      if (Collected(view) != entering) continue;
      const auto was = before.find(view.id);
      const bool changed = was == before.end() ? entering : was->second != entering;
      const int score = 4 * CarriesParams(udf, view.params) + 2 * marks.perView[i].empty() +
                        changed;
      if (score > best) {
        best = score;
        chosen = i;
      }
      if (best == 7) break;  // no box can do better
    }
    if (best >= 0)
      marks.perView[chosen].push_back(event.name);
    else
      marks.unplaced.push_back(event.name + " " + (element ? "eid " : "pgid ") + id +
                               ": no such box in this scan");
  }
  return marks;
}

}  // namespace sim
