// The cheap substitute host's UI object: fields read straight out, one
// count per call. Setters the reporter uses (SetPageStep) are honoured; the
// other setters are accepted and ignored.
#include "fakehost/plain_element.h"

#include "fakehost/text.h"

namespace fakehost {

// Models a tree of UI elements whose getters answer from stored fields or fixed values. Most
// getters go through Text, Long or Link, which count the call, check the out-pointer and write the
// result; QueryInterface and GetRect take the same steps themselves. Make and AddChild build the
// tree, and the chainable With setters fill it without being counted. A new object starts with one
// reference, which Adopt receives here, and it deletes itself when Release drops the last one.
// Parents own their children, while sibling links are raw pointers that hold only while the parent
// lives.
ComPtr<PlainElement> PlainElement::Make(std::string name) {
  return ComPtr<PlainElement>::Adopt(new PlainElement(std::move(name)));
}

PlainElement::PlainElement(std::string name) : name_(ToUtf16(name)) {}

HRESULT PlainElement::QueryInterface(REFIID riid, void** out) {
  // Counted before the null check, so a call that fails is still recorded.
  Count(HostCall::kQueryInterface);
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IHostElement) {
    // The caller receives a reference of its own and must release it.
    AddRef();
    *out = static_cast<IHostElement*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG PlainElement::AddRef() { return ++refs_; }

ULONG PlainElement::Release() {
  // The result is kept in a local because refs_ is gone once the object has deleted itself.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// An absent field gives a null BSTR with S_OK, while an empty one gives a zero-length BSTR. Each
// call allocates, so the caller frees every non-null result.
HRESULT PlainElement::Text(HostCall call, const std::optional<std::u16string>& field, BSTR* out) {
  Count(call);
  if (!out) return E_POINTER;
  *out = NewBstr(field);
  return S_OK;
}

HRESULT PlainElement::Long(HostCall call, LONG field, LONG* out) {
  Count(call);
  if (!out) return E_POINTER;
  *out = field;
  return S_OK;
}

HRESULT PlainElement::Link(HostCall call, PlainElement* target, IHostElement** out) {
  Count(call);
  if (!out) return E_POINTER;
  *out = target;
  // S_FALSE still passes SUCCEEDED, so a caller must test the pointer, already set to null here,
  // to notice the end of a list.
  if (!target) return S_FALSE;
  target->AddRef();
  return S_OK;
}

HRESULT PlainElement::GetName(BSTR* name) { return Text(HostCall::kGetName, name_, name); }
HRESULT PlainElement::GetNextSibling(IHostElement** next) {
  return Link(HostCall::kGetNextSibling, nextSibling_, next);
}
HRESULT PlainElement::GetFirstChild(IHostElement** child) {
  // Only the first child is handed out here; the others are reached through GetNextSibling.
  // Walking three children takes one GetFirstChild and three GetNextSibling calls, the last of
  // which returns S_FALSE.
  return Link(HostCall::kGetFirstChild, children_.empty() ? nullptr : children_.front().get(),
              child);
}
HRESULT PlainElement::GetHidden(LONG* hidden) { return Long(HostCall::kGetHidden, hidden_, hidden); }
HRESULT PlainElement::GetVisible(LONG* visible) { return Long(HostCall::kGetVisible, 1, visible); }
HRESULT PlainElement::GetPageId(BSTR* pageId) { return Text(HostCall::kGetPageId, pageId_, pageId); }
// The text is dropped, so GetPageId keeps returning what WithPageId stored.
HRESULT PlainElement::SetPageId(BSTR) { return S_OK; }
HRESULT PlainElement::SetAttributeA(LONG_PTR) { return S_OK; }
HRESULT PlainElement::GetRect(RECT* rect) {
  Count(HostCall::kGetRect);
  if (!rect) return E_POINTER;
  *rect = rect_;
  return S_OK;
}
HRESULT PlainElement::GetWindowId(LONG* id) { return Long(HostCall::kGetWindowId, 0, id); }
HRESULT PlainElement::GetStackOrder(LONG* order) { return Long(HostCall::kGetStackOrder, 0, order); }
HRESULT PlainElement::GetPageStep(LONG* step) { return Long(HostCall::kGetPageStep, pageStep_, step); }
HRESULT PlainElement::SetPageStep(LONG step) {
  // Kept so that GetPageStep reads it back; the write itself is not counted.
  pageStep_ = step;
  return S_OK;
}
HRESULT PlainElement::SetAttributeB(LONG_PTR) { return S_OK; }
HRESULT PlainElement::SetParam(LONG_PTR, LONG_PTR) { return S_OK; }
HRESULT PlainElement::ClearParams() { return S_OK; }
HRESULT PlainElement::GetParams(BSTR* params) { return Text(HostCall::kGetParams, params_, params); }
HRESULT PlainElement::GetClickPolicy(LONG* policy) {
  return Long(HostCall::kGetClickPolicy, 0, policy);
}
HRESULT PlainElement::SetClickPolicy(LONG) { return S_OK; }
HRESULT PlainElement::GetExposurePolicy(LONG* policy) {
  return Long(HostCall::kGetExposurePolicy, 0, policy);
}
HRESULT PlainElement::SetExposurePolicy(LONG) { return S_OK; }
HRESULT PlainElement::GetExposureEndPolicy(LONG* policy) {
  return Long(HostCall::kGetExposureEndPolicy, 0, policy);
}
HRESULT PlainElement::SetExposureEndPolicy(LONG) { return S_OK; }
HRESULT PlainElement::GetUniqueId(BSTR* uniqueId) {
  return Text(HostCall::kGetUniqueId, uniqueId_, uniqueId);
}
HRESULT PlainElement::SetUniqueId(BSTR) { return S_OK; }
HRESULT PlainElement::GetElementId(BSTR* elementId) {
  return Text(HostCall::kGetElementId, elementId_, elementId);
}
HRESULT PlainElement::SetElementId(BSTR) { return S_OK; }
HRESULT PlainElement::GetCreatesPage(LONG* flag) { return Long(HostCall::kGetCreatesPage, 0, flag); }
HRESULT PlainElement::SetCreatesPage(LONG) { return S_OK; }
HRESULT PlainElement::GetSkipAsCreator(LONG* flag) {
  return Long(HostCall::kGetSkipAsCreator, 0, flag);
}
HRESULT PlainElement::SetSkipAsCreator(LONG) { return S_OK; }

PlainElement& PlainElement::WithRect(RECT rect) {
  rect_ = rect;
  return *this;
}
PlainElement& PlainElement::WithHidden(bool hidden) {
  hidden_ = hidden ? 1 : 0;
  return *this;
}
PlainElement& PlainElement::WithPageId(const std::optional<std::string>& id) {
  pageId_ = ToUtf16Opt(id);
  return *this;
}
PlainElement& PlainElement::WithElementId(const std::optional<std::string>& id) {
  elementId_ = ToUtf16Opt(id);
  return *this;
}
PlainElement& PlainElement::WithUniqueId(const std::optional<std::string>& id) {
  uniqueId_ = ToUtf16Opt(id);
  return *this;
}
PlainElement& PlainElement::WithParams(const std::optional<std::string>& params) {
  params_ = ToUtf16Opt(params);
  return *this;
}

PlainElement& PlainElement::AddChild(std::string name, RECT rect) {
  ComPtr<PlainElement> child = Make(std::move(name));
  child->WithRect(rect);
  // The old last child must be linked before the push: afterwards back() would be the new child,
  // which would then point to itself.
  if (!children_.empty()) children_.back()->nextSibling_ = child.get();
  children_.push_back(child);
  // The reference outlives the local pointer because children_ now holds its own reference to the
  // child.
  return *child;
}

}  // namespace fakehost
