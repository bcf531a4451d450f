// The simulated client's UI: fake host objects under the scenario's ids.
// Tracking properties with a forwarding operation of the reporter (ids,
// policies, page-creation flags) are set through it, as a host would; the
// rest is set on the objects directly. UI thread only.
#ifndef TALLYHAWK_TOOLS_SIM_UI_MODEL_H
#define TALLYHAWK_TOOLS_SIM_UI_MODEL_H

#include <map>
#include <string>
#include <vector>

#include "fakehost/com_ptr.h"
#include "fakehost/fake_element.h"
#include "sim/scenario.h"
#include "tallyhawk/tallyhawk.h"

namespace sim {

class UiModel {
 public:
  // `reporter` may be null: then every property is set directly.
  explicit UiModel(ITallyhawk* reporter) : reporter_(reporter) {}
  UiModel(UiModel&&) = default;
  UiModel& operator=(UiModel&&) = default;
  UiModel(const UiModel&) = delete;
  UiModel& operator=(const UiModel&) = delete;
  // Takes the tree apart before releasing the objects, so that no release
  // recurses down a deep tree.
  ~UiModel();

  // "window", "page", "element" or "box" of a validated scenario.
  void Declare(const Action& action);
  // "set": applies the properties in order.
  void Set(const Action& action);
  // Moves the rectangles of every descendant of `id` (not `id` itself);
  // coordinates stop at the ends of the 32-bit range.
  void Scroll(const std::string& id, LONG dx, LONG dy);
  // Takes the object out of its parent; it keeps its properties.
  void Remove(const std::string& id);

  // Null for an unknown id.
  fakehost::FakeElement* Find(const std::string& id) const;
  // The scenario id of an object, "" when it is not one of ours.
  std::string IdOf(const IHostElement* element) const;
  // Declared windows in declaration order.
  std::vector<fakehost::FakeElement*> Windows() const;

 private:
  void Apply(fakehost::FakeElement& element, const Property& prop);
  void ApplyText(fakehost::FakeElement& element, const Property& prop);
  void ApplyNumber(fakehost::FakeElement& element, const std::string& key, LONG value);

  ITallyhawk* reporter_;  // not owned
  std::map<std::string, fakehost::ComPtr<fakehost::FakeElement>> objects_;
  std::map<const IHostElement*, std::string> ids_;  // the same objects, by address
  std::vector<std::string> windowIds_;
};

}  // namespace sim

#endif
