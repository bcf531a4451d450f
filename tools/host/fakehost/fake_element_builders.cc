// Host-side setters, tree edits and readbacks of FakeElement: what a test or
// the simulator uses to build and inspect its UI.
#include <algorithm>

#include "fakehost/element_lock.h"
#include "fakehost/fake_element.h"
#include "fakehost/text.h"

namespace fakehost {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Shared body of the plain setters. `field` must be a member of `self`, since the lock is all that
// guards it. T and V are separate types so that an int can go into a LONG field. The argument is
// built before the call, so text conversion happens outside the lock.
template <typename T, typename V>
FakeElement& Store(FakeElement& self, T& field, V value) {
  // The mutex is recursive, so an OnCall hook, which runs with the lock already held, can call
  // these setters on its own thread without deadlocking.
  Guard guard(detail::ElementsLock());
  field = std::move(value);
  return self;
}

}  // namespace

FakeElement& FakeElement::WithName(const std::optional<std::string>& name) {
  return Store(*this, name_, ToUtf16Opt(name));
}
FakeElement& FakeElement::WithRect(RECT rect) { return Store(*this, rect_, rect); }
FakeElement& FakeElement::WithStackOrder(LONG order) { return Store(*this, stackOrder_, order); }
// The field is a LONG because GetHidden answers one; the flag is stored as exactly 1 or 0.
FakeElement& FakeElement::WithHidden(bool hidden) { return Store(*this, hidden_, hidden ? 1 : 0); }
FakeElement& FakeElement::WithVisible(bool visible) {
  return Store(*this, visible_, visible ? 1 : 0);
}
FakeElement& FakeElement::WithWindowId(LONG id) { return Store(*this, windowId_, id); }
FakeElement& FakeElement::WithPageId(const std::optional<std::string>& id) {
  return Store(*this, pageId_, ToUtf16Opt(id));
}
FakeElement& FakeElement::WithElementId(const std::optional<std::string>& id) {
  return Store(*this, elementId_, ToUtf16Opt(id));
}
FakeElement& FakeElement::WithUniqueId(const std::optional<std::string>& id) {
  return Store(*this, uniqueId_, ToUtf16Opt(id));
}
FakeElement& FakeElement::WithParams(const std::optional<std::string>& params) {
  return Store(*this, params_, ToUtf16Opt(params));
}
FakeElement& FakeElement::WithClickPolicy(LONG policy) {
  return Store(*this, clickPolicy_, policy);
}
FakeElement& FakeElement::WithExposurePolicy(LONG policy) {
  return Store(*this, exposurePolicy_, policy);
}
FakeElement& FakeElement::WithExposureEndPolicy(LONG policy) {
  return Store(*this, exposureEndPolicy_, policy);
}
FakeElement& FakeElement::WithCreatesPage(bool flag) {
  return Store(*this, createsPage_, flag ? 1 : 0);
}
FakeElement& FakeElement::WithSkipAsCreator(bool flag) {
  return Store(*this, skipAsCreator_, flag ? 1 : 0);
}
FakeElement& FakeElement::RefuseHostElement(bool refuse) {
  return Store(*this, refuseHostElement_, refuse);
}
// Shares answersLeft_ with FailGettersAfter, so the later call of the two wins: true stores 0, no
// getter answers any more; false stores -1, which also cancels a countdown still running.
FakeElement& FakeElement::FailGetters(bool fail) { return Store(*this, answersLeft_, fail ? 0L : -1L); }
FakeElement& FakeElement::FailGettersAfter(long answers) {
  // Every negative count becomes -1, the one value that means no limit. FailGettersAfter(2) lets
  // two getters answer and fails the third; FailGettersAfter(-5) stores -1 and none fails.
  return Store(*this, answersLeft_, answers < 0 ? -1L : answers);
}
FakeElement& FakeElement::LinkFirstChild(FakeElement* target) {
  // A null target is still stored as a filled optional, meaning "no child, whatever the tree
  // holds". Only an empty optional leaves the answer to the tree, so passing null here does not
  // undo a link.
  return Store(*this, firstChildLink_, std::optional<FakeElement*>(target));
}
FakeElement& FakeElement::LinkNextSibling(FakeElement* target) {
  return Store(*this, nextSiblingLink_, std::optional<FakeElement*>(target));
}
FakeElement* FakeElement::LinkedFirstChild() const {
  Guard guard(detail::ElementsLock());
  // An element without a link and one linked to null both read back as null.
  return firstChildLink_.value_or(nullptr);
}
FakeElement* FakeElement::LinkedNextSibling() const {
  Guard guard(detail::ElementsLock());
  return nextSiblingLink_.value_or(nullptr);
}
FakeElement& FakeElement::AnswerIdentity(IUnknown* identity) {
  return Store(*this, identity_, identity);
}
FakeElement& FakeElement::RefuseIdentity(bool refuse) {
  return Store(*this, refuseIdentity_, refuse);
}
FakeElement& FakeElement::AnswerNullIdentity(bool answer) {
  return Store(*this, nullIdentity_, answer);
}
FakeElement& FakeElement::FailGetter(std::string getter) {
  Guard guard(detail::ElementsLock());
  // Names add up over several calls, where the other fault switches replace their value. The name
  // is not checked, so a misspelled one is stored and matches no getter.
  failingGetters_.push_back(std::move(getter));
  return *this;
}
FakeElement& FakeElement::ReportDestructionTo(bool* destroyed) {
  return Store(*this, destroyed_, destroyed);
}
FakeElement& FakeElement::OnRelease(std::function<void(ULONG left)> hook) {
  // Raised before the hook is stored, so a stored hook is never paired with a false flag. The
  // reverse can happen, and passing an empty function also leaves the flag true, so a reader of
  // the flag must still test the hook.
  releaseHooked_ = true;
  return Store(*this, onRelease_, std::move(hook));
}
FakeElement& FakeElement::LogCalls(std::vector<std::string>* log) {
  return Store(*this, callLog_, log);
}
FakeElement& FakeElement::OnCall(std::function<void(const std::string& getter)> hook) {
  return Store(*this, onCall_, std::move(hook));
}

// The child must not be null. Appending one that is already here moves it to the end: with
// children A, B, C, appending A gives B, C, A.
FakeElement& FakeElement::AppendChild(const ComPtr<FakeElement>& child) {
  Guard guard(detail::ElementsLock());
  ComPtr<FakeElement> keep = child;  // survives its removal from an old parent
  // Must come before parent_ is assigned: the old parent is reached through it, and RemoveChild
  // resets it to null. The nested call takes the recursive lock a second time.
  if (keep->parent_) keep->parent_->RemoveChild(keep.get());
  keep->parent_ = this;
  children_.push_back(keep);
  return *this;
}

FakeElement& FakeElement::AddChild(std::string name, RECT rect) {
  ComPtr<FakeElement> child = Make(std::move(name));
  child->WithRect(rect);
  // The tree takes its own reference here, which keeps the returned element alive once the local
  // pointer is gone. The count is 1 after Make, 2 after this line and 1 again on return.
  AppendChild(child);
  return *child;
}

bool FakeElement::RemoveChild(FakeElement* child) {
  Guard guard(detail::ElementsLock());
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const ComPtr<FakeElement>& c) { return c.get() == child; });
  // Covers a null pointer and another element's child alike; nothing has changed at this point.
  if (it == children_.end()) return false;
  (*it)->parent_ = nullptr;
  // Drops the tree's reference, which may be the last one. The child's parent_ is therefore
  // cleared first, while the child certainly still exists.
  children_.erase(it);
  return true;
}

// A snapshot in sibling order that holds no references: a pointer in it can dangle once its child
// is removed and released.
std::vector<FakeElement*> FakeElement::Children() const {
  Guard guard(detail::ElementsLock());
  std::vector<FakeElement*> out;
  for (const auto& child : children_) out.push_back(child.get());
  return out;
}

FakeElement* FakeElement::Parent() const {
  Guard guard(detail::ElementsLock());
  return parent_;
}

std::string FakeElement::Name() const {
  Guard guard(detail::ElementsLock());
  // An absent name reads back as "", so a test cannot tell it from an empty one here. PageId,
  // ElementId and Params keep the difference by returning an optional.
  return ToUtf8Opt(name_).value_or("");
}
RECT FakeElement::Rect() const {
  Guard guard(detail::ElementsLock());
  return rect_;
}
LONG FakeElement::StackOrder() const {
  Guard guard(detail::ElementsLock());
  return stackOrder_;
}
bool FakeElement::Hidden() const {
  Guard guard(detail::ElementsLock());
  return hidden_ != 0;
}
bool FakeElement::Visible() const {
  Guard guard(detail::ElementsLock());
  return visible_ != 0;
}
LONG FakeElement::PageStep() const {
  Guard guard(detail::ElementsLock());
  return pageStep_;
}
std::optional<std::string> FakeElement::PageId() const {
  Guard guard(detail::ElementsLock());
  return ToUtf8Opt(pageId_);
}
std::optional<std::string> FakeElement::ElementId() const {
  Guard guard(detail::ElementsLock());
  return ToUtf8Opt(elementId_);
}
std::optional<std::string> FakeElement::Params() const {
  Guard guard(detail::ElementsLock());
  return ToUtf8Opt(params_);
}
LONG_PTR FakeElement::AttributeA() const {
  Guard guard(detail::ElementsLock());
  return attributeA_;
}
LONG_PTR FakeElement::AttributeB() const {
  Guard guard(detail::ElementsLock());
  return attributeB_;
}
// Needs no lock because refs_ is atomic. With other threads holding references, the number may be
// out of date as soon as it is returned.
ULONG FakeElement::RefCount() const { return refs_.load(); }

int FakeElement::Calls(const std::string& getter) const {
  Guard guard(detail::ElementsLock());
  auto it = std::find_if(calls_.begin(), calls_.end(),
                         [&getter](const CallCount& c) { return c.getter == getter; });
  // A getter gets its entry on its first call, so a missing entry means 0. A misspelled name gives
  // 0 as well.
  return it == calls_.end() ? 0 : it->count;
}

}  // namespace fakehost
