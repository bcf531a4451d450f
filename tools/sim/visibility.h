// The host's own view of a scan: for every object of the registered windows,
// whether the visibility rules collect it, and if not, why. It applies the
// same rules as the reporter's scan (hidden objects dropped with their
// subtree; identified objects pruned when outside an ancestor or covered by
// a later sibling; objects wholly left of x = 0 not collected) to the
// simulator's UI, so a picture can explain each exposure.
#ifndef TALLYHAWK_TOOLS_SIM_VISIBILITY_H
#define TALLYHAWK_TOOLS_SIM_VISIBILITY_H

#include <string>
#include <vector>

#include "fakehost/fake_element.h"

namespace sim {

enum class Verdict { kCollected, kOutside, kCovered, kHidden, kOffLeft };

// A copy of one object as the scan saw it.
struct NodeView {
  std::string id;     // scenario id
  std::string label;  // ids worth showing: eid, pgid
  std::string elementId;  // "" for none
  std::string pageId;     // "" for none
  std::string params;     // the object's parameter string, "" for none
  RECT rect{};
  int depth = 0;            // 0 for a window
  bool hasElementId = false;
  bool hasPageId = false;
  Verdict verdict = Verdict::kCollected;
  bool ownVerdict = true;   // false when inherited from an ancestor
};

using IdOf = std::string (*)(const void* context, const IHostElement* element);

// Every object of `windows` (in order, each tree in pre-order, parents
// before children). `idOf` names objects for the picture.
std::vector<NodeView> ClassifyWindows(const std::vector<fakehost::FakeElement*>& windows,
                                      const void* context, IdOf idOf);

const char* VerdictName(Verdict verdict);

}  // namespace sim

#endif
