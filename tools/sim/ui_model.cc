// Building and changing the simulated UI from scenario actions.
#include "sim/ui_model.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "fakehost/text.h"
#include "sim/scenario_rules.h"

namespace sim {

using fakehost::FakeElement;
using fakehost::ScopedBstr;

UiModel::~UiModel() {
  // The map still holds its references during this loop, so a child found in the map is only
  // detached here and released later, when objects_ is destroyed after the body.
  for (const auto& [id, object] : objects_)
    for (FakeElement* child : object->Children()) object->RemoveChild(child);
}

void UiModel::Declare(const Action& action) {
  const std::string& id = action.args[0];
  auto element = FakeElement::Make(id);
  // When an id is declared again, the old address must leave ids_ before the next line replaces
  // the object. After that, Find would return the new one, and the stale address would still map
  // to this id.
  if (const FakeElement* old = Find(id)) ids_.erase(old);
  objects_[id] = element;
  ids_[element.get()] = id;
  if (action.verb == "window") windowIds_.push_back(id);
  for (const auto& prop : action.props) {
    // "in" names the parent, which must already be declared, since Find's result is used without a
    // null check. Other properties take effect in the order written.
    if (prop.first == "in")
      Find(prop.second)->AppendChild(element);
    else
      Apply(*element, prop);
  }
}

void UiModel::Set(const Action& action) {
  FakeElement* element = Find(action.args[0]);
  if (!element) return;
  for (const auto& prop : action.props) Apply(*element, prop);
}

namespace {

// A coordinate moved by `delta`, held at the ends of the 32-bit range.
LONG Moved(LONG value, LONG delta) {
  // The sum needs 64 bits: 2147483647 moved by 10 gives 2147483657, which is then clamped back to
  // 2147483647.
  const int64_t moved = int64_t{value} + delta;
  return static_cast<LONG>(std::clamp<int64_t>(moved, std::numeric_limits<LONG>::min(),
                                               std::numeric_limits<LONG>::max()));
}

}  // namespace

void UiModel::Scroll(const std::string& id, LONG dx, LONG dy) {
  FakeElement* root = Find(id);
  if (!root) return;
  // Starting from the children leaves the root's own rectangle alone, and the explicit stack
  // avoids recursion on deep trees.
  std::vector<FakeElement*> pending = root->Children();
  while (!pending.empty()) {
    FakeElement* element = pending.back();
    pending.pop_back();
    RECT r = element->Rect();
    // Each edge is clamped separately, so a rectangle can shrink at the limit. Left 2147483600 and
    // right 2147483640 moved by 100 both become 2147483647, and scrolling back does not restore
    // the width.
    element->WithRect({Moved(r.left, dx), Moved(r.top, dy), Moved(r.right, dx), Moved(r.bottom, dy)});
    for (FakeElement* child : element->Children()) pending.push_back(child);
  }
}

void UiModel::Remove(const std::string& id) {
  FakeElement* element = Find(id);
  // Only the tree link goes; objects_ and ids_ keep their entries, so Find, Set and IdOf still
  // work for the id.
  if (element && element->Parent()) element->Parent()->RemoveChild(element);
}

FakeElement* UiModel::Find(const std::string& id) const {
  auto it = objects_.find(id);
  // The pointer is borrowed from objects_; declaring the id again drops the reference behind it.
  return it == objects_.end() ? nullptr : it->second.get();
}

std::string UiModel::IdOf(const IHostElement* element) const {
  // Looks up the address alone and never dereferences the element.
  auto it = ids_.find(element);
  return it == ids_.end() ? std::string() : it->second;
}

std::vector<FakeElement*> UiModel::Windows() const {
  std::vector<FakeElement*> windows;
  for (const auto& id : windowIds_) windows.push_back(Find(id));
  return windows;
}

void UiModel::Apply(FakeElement& element, const Property& prop) {
  // If UiPropType leaves the type untouched, the property goes to ApplyText, which ignores keys it
  // does not know.
  PropType type = PropType::kText;
  UiPropType(prop.first, &type);
  LONG number = 0;
  RECT rect{};
  switch (type) {
    case PropType::kText:
      ApplyText(element, prop);
      break;
    case PropType::kRect:
      if (ParseRect(prop.second, &rect)) element.WithRect(rect);
      break;
    case PropType::kInt:
    case PropType::kFlag:
      // Text that does not parse leaves the element unchanged.
      if (ParseInt(prop.second, &number)) ApplyNumber(element, prop.first, number);
      break;
  }
}

void UiModel::ApplyText(FakeElement& element, const Property& prop) {
  // Lives until the function returns, so the pointer from get() stays valid throughout the
  // reporter calls.
  const ScopedBstr text(prop.second);
  const std::string& key = prop.first;
  if (key == "name") {
    element.WithName(prop.second);
  } else if (key == "params") {
    element.WithParams(prop.second);
  } else if (!reporter_) {
    if (key == "pgid") element.WithPageId(prop.second);
    if (key == "eid") element.WithElementId(prop.second);
    if (key == "uid") element.WithUniqueId(prop.second);
  } else if (key == "pgid") {
    reporter_->SetPageId(&element, text.get());
  } else if (key == "eid") {
    reporter_->SetElementId(&element, text.get());
  } else if (key == "uid") {
    reporter_->SetUniqueId(&element, text.get());
  }
}

void UiModel::ApplyNumber(FakeElement& element, const std::string& key, LONG value) {
  // These four are set directly with or without a reporter.
  if (key == "stack") element.WithStackOrder(value);
  if (key == "wid") element.WithWindowId(value);
  if (key == "hidden") element.WithHidden(value != 0);
  if (key == "visible") element.WithVisible(value != 0);
  if (!reporter_) {
    if (key == "click") element.WithClickPolicy(value);
    if (key == "exposure") element.WithExposurePolicy(value);
    if (key == "exposure-end") element.WithExposureEndPolicy(value);
    if (key == "creates-page") element.WithCreatesPage(value != 0);
    if (key == "skip-creator") element.WithSkipAsCreator(value != 0);
    // Everything below dereferences reporter_.
    return;
  }
  if (key == "click") reporter_->SetClickPolicy(&element, value);
  if (key == "exposure") reporter_->SetExposurePolicy(&element, value);
  if (key == "exposure-end") reporter_->SetExposureEndPolicy(&element, value);
  // Flags are passed on unreduced: 2 is handed over as 2, while the direct path turns it into
  // true.
  if (key == "creates-page") reporter_->SetCreatesPage(&element, value);
  if (key == "skip-creator") reporter_->SetSkipAsCreator(&element, value);
}

}  // namespace sim
