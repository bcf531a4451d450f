// The substitute host's UI object: properties, tree links and fault switches.
#include "fakehost/fake_element.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "fakehost/element_lock.h"
#include "fakehost/fake_element_alias.h"
#include "fakehost/text.h"

namespace fakehost {
namespace detail {

// The static is built on first use, so it is ready whichever element comes first. It must be
// recursive because a thread can come back to it while holding it: hooks run from Answer under the
// lock and may call other getters.
std::recursive_mutex& ElementsLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace detail

namespace {

using detail::ElementsLock;
using Guard = std::lock_guard<std::recursive_mutex>;

// The word carries a pointer to zero-terminated UTF-16 text, which is copied. A null word gives an
// empty string.
std::u16string WordText(LONG_PTR word) {
  const auto* text = reinterpret_cast<const char16_t*>(word);
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

// A new element starts with one reference, which Adopt takes over without adding another.
ComPtr<FakeElement> FakeElement::Make(std::string name) {
  return ComPtr<FakeElement>::Adopt(new FakeElement(std::move(name)));
}

FakeElement::FakeElement(std::string name) : name_(ToUtf16(std::string_view(name))) {}

// A child can outlive its parent when someone else holds a reference to it, so its plain back
// pointer is cleared here. The flag behind destroyed_ must itself outlive the element.
FakeElement::~FakeElement() {
  Guard guard(ElementsLock());
  for (auto& child : children_) child->parent_ = nullptr;
  if (destroyed_) *destroyed_ = true;
}

// The switches are copied under the lock and acted on after it is released, so the substitute
// identity's AddRef runs without it. For IID_IUnknown a refusal comes first, then the null answer,
// then the substitute, then the element itself.
HRESULT FakeElement::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  bool refuse;
  bool refuseIdentity;
  bool nullIdentity;
  IUnknown* identity;
  {
    Guard guard(ElementsLock());
    Count("QueryInterface");
    refuse = refuseHostElement_;
    refuseIdentity = refuseIdentity_;
    nullIdentity = nullIdentity_;
    identity = identity_;
  }
  if (riid == IID_IUnknown && (refuseIdentity || nullIdentity)) {
    *out = nullptr;
    // With both switches set the refusal wins. The null switch alone gives S_OK with a null
    // pointer, so a caller that checks only the result is caught out.
    return refuseIdentity ? E_NOINTERFACE : S_OK;
  }
  if (riid == IID_IUnknown && identity) {
    identity->AddRef();
    *out = identity;
    return S_OK;
  }
  // refuseHostElement_ affects only IID_IHostElement; a request for IUnknown still succeeds.
  if (riid == IID_IUnknown || (riid == IID_IHostElement && !refuse)) {
    AddRef();
    *out = static_cast<IHostElement*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Made on the first call and the same pointer after that. The element owns it and no reference is
// added here, so the pointer is good only while the element lives.
IHostElement* FakeElement::Alias() {
  Guard guard(ElementsLock());
  if (!alias_) alias_ = std::make_unique<AliasRef>(*this);
  return alias_.get();
}

ULONG FakeElement::AddRef() { return ++refs_; }

// The count goes into a local, as the element is gone once it reaches 0. That last release returns
// before the hook, so the hook is never called with 0. The hook runs outside the lock, on a copy.
ULONG FakeElement::Release() {
  const ULONG left = --refs_;
  if (left == 0) {
    delete this;
    return 0;
  }
  if (!releaseHooked_) return left;
  std::function<void(ULONG)> hook;
  {
    Guard guard(ElementsLock());
    hook = onRelease_;  // the hook may replace itself
  }
  if (hook) hook(left);
  return left;
}

// Takes no lock itself, so callers must already hold it.
void FakeElement::Count(std::string_view call) {
  auto it = std::find_if(calls_.begin(), calls_.end(),
                         [call](const CallCount& c) { return c.getter == call; });
  if (it == calls_.end()) {
    calls_.push_back(CallCount{call, 1});
  } else {
    ++it->count;
  }
}

// The call is counted, logged and passed to the hook before any failure is decided, so failed
// calls are counted too and a hook can still change the outcome of its own call. A negative
// answersLeft_ means no limit; with 2, two calls succeed and the next fails. Getters named as
// failing do not use up an answer.
bool FakeElement::Answer(std::string_view getter) {
  Count(getter);
  if (callLog_) callLog_->emplace_back(getter);
  if (onCall_) {
    const auto hook = onCall_;  // the hook may replace itself
    hook(std::string(getter));
  }
  if (std::find(failingGetters_.begin(), failingGetters_.end(), getter) != failingGetters_.end())
    return false;
  if (answersLeft_ < 0) return true;
  if (answersLeft_ == 0) return false;
  --answersLeft_;
  return true;
}

// The field comes in by reference and is read after Answer, so a change made by the hook shows in
// the value returned. A failing getter gives E_FAIL even when out is null.
HRESULT FakeElement::GetLong(const char* getter, const LONG& field, LONG* out) {
  Guard guard(ElementsLock());
  if (!Answer(getter)) return E_FAIL;
  if (!out) return E_POINTER;
  *out = field;
  return S_OK;
}

HRESULT FakeElement::GetText(const char* getter, const std::optional<std::u16string>& field,
                             BSTR* out) {
  Guard guard(ElementsLock());
  if (!Answer(getter)) return E_FAIL;
  if (!out) return E_POINTER;
  *out = NewBstr(field);
  return S_OK;
}

HRESULT FakeElement::GetName(BSTR* name) { return GetText("GetName", name_, name); }

// siblingHint_ keeps a walk through a long list from searching it at each step. After the child at
// index 0 is answered the hint is 1, which is where the next question starts. The hint is checked
// against the pointer before use, so after an edit to the list it costs a search, not a wrong
// answer.
ComPtr<FakeElement> FakeElement::SiblingAfter(const FakeElement* child) const {
  size_t at = siblingHint_;
  if (at >= children_.size() || children_[at].get() != child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const ComPtr<FakeElement>& c) { return c.get() == child; });
    if (it == children_.end()) return {};
    at = static_cast<size_t>(it - children_.begin());
  }
  siblingHint_ = at + 1;
  return at + 1 < children_.size() ? children_[at + 1] : ComPtr<FakeElement>();
}

HRESULT FakeElement::GetNextSibling(IHostElement** next) {
  Guard guard(ElementsLock());
  if (!Answer("GetNextSibling")) return E_FAIL;
  if (!next) return E_POINTER;
  // A link that is set replaces the real order, even when it holds null: that ends the list early
  // with S_FALSE.
  if (nextSiblingLink_) {
    *next = *nextSiblingLink_;
    if (*next) (*next)->AddRef();
    return *next ? S_OK : S_FALSE;
  }
  ComPtr<FakeElement> sibling = parent_ ? parent_->SiblingAfter(this) : ComPtr<FakeElement>();
  *next = sibling.get();
  // The local pointer drops its reference on return, so the caller needs one of its own.
  if (sibling) sibling->AddRef();
  return sibling ? S_OK : S_FALSE;
}

HRESULT FakeElement::GetFirstChild(IHostElement** child) {
  Guard guard(ElementsLock());
  if (!Answer("GetFirstChild")) return E_FAIL;
  if (!child) return E_POINTER;
  if (firstChildLink_) {
    *child = *firstChildLink_;
  } else {
    *child = children_.empty() ? nullptr : children_.front().get();
  }
  if (*child) (*child)->AddRef();
  return *child ? S_OK : S_FALSE;
}

HRESULT FakeElement::GetHidden(LONG* hidden) { return GetLong("GetHidden", hidden_, hidden); }
HRESULT FakeElement::GetVisible(LONG* visible) { return GetLong("GetVisible", visible_, visible); }
HRESULT FakeElement::GetPageId(BSTR* pageId) { return GetText("GetPageId", pageId_, pageId); }

// Setters do not go through Answer, so they are neither counted nor made to fail by the getter
// switches.
HRESULT FakeElement::SetPageId(BSTR pageId) {
  Guard guard(ElementsLock());
  pageId_ = BstrText(pageId);
  return S_OK;
}

HRESULT FakeElement::SetAttributeA(LONG_PTR value) {
  Guard guard(ElementsLock());
  attributeA_ = value;
  return S_OK;
}

HRESULT FakeElement::GetRect(RECT* rect) {
  Guard guard(ElementsLock());
  if (!Answer("GetRect")) return E_FAIL;
  if (!rect) return E_POINTER;
  *rect = rect_;
  return S_OK;
}

HRESULT FakeElement::GetWindowId(LONG* id) { return GetLong("GetWindowId", windowId_, id); }
HRESULT FakeElement::GetStackOrder(LONG* order) {
  return GetLong("GetStackOrder", stackOrder_, order);
}
HRESULT FakeElement::GetPageStep(LONG* step) { return GetLong("GetPageStep", pageStep_, step); }

HRESULT FakeElement::SetPageStep(LONG step) {
  Guard guard(ElementsLock());
  pageStep_ = step;
  return S_OK;
}

HRESULT FakeElement::SetAttributeB(LONG_PTR value) {
  Guard guard(ElementsLock());
  attributeB_ = value;
  return S_OK;
}

// Pairs are joined with "&": "a=1" followed by b and 2 becomes "a=1&b=2". Absent parameters count
// as empty, and nothing is escaped or replaced, so a repeated name appears twice.
HRESULT FakeElement::SetParam(LONG_PTR first, LONG_PTR second) {
  Guard guard(ElementsLock());
  std::u16string params = params_.value_or(u"");
  if (!params.empty()) params += u"&";
  params += WordText(first) + u"=" + WordText(second);
  params_ = std::move(params);
  return S_OK;
}

HRESULT FakeElement::ClearParams() {
  Guard guard(ElementsLock());
  // Leaves an empty text, which is not the same as absent parameters.
  params_ = std::u16string();
  return S_OK;
}

HRESULT FakeElement::GetParams(BSTR* params) { return GetText("GetParams", params_, params); }
HRESULT FakeElement::GetClickPolicy(LONG* policy) {
  return GetLong("GetClickPolicy", clickPolicy_, policy);
}
HRESULT FakeElement::GetExposurePolicy(LONG* policy) {
  return GetLong("GetExposurePolicy", exposurePolicy_, policy);
}
HRESULT FakeElement::GetExposureEndPolicy(LONG* policy) {
  return GetLong("GetExposureEndPolicy", exposureEndPolicy_, policy);
}
HRESULT FakeElement::GetUniqueId(BSTR* uniqueId) {
  return GetText("GetUniqueId", uniqueId_, uniqueId);
}
HRESULT FakeElement::GetElementId(BSTR* elementId) {
  return GetText("GetElementId", elementId_, elementId);
}
HRESULT FakeElement::GetCreatesPage(LONG* flag) {
  return GetLong("GetCreatesPage", createsPage_, flag);
}
HRESULT FakeElement::GetSkipAsCreator(LONG* flag) {
  return GetLong("GetSkipAsCreator", skipAsCreator_, flag);
}

HRESULT FakeElement::SetClickPolicy(LONG policy) {
  WithClickPolicy(policy);
  return S_OK;
}
HRESULT FakeElement::SetExposurePolicy(LONG policy) {
  WithExposurePolicy(policy);
  return S_OK;
}
HRESULT FakeElement::SetExposureEndPolicy(LONG policy) {
  WithExposureEndPolicy(policy);
  return S_OK;
}
HRESULT FakeElement::SetUniqueId(BSTR uniqueId) {
  Guard guard(ElementsLock());
  uniqueId_ = BstrText(uniqueId);
  return S_OK;
}
HRESULT FakeElement::SetElementId(BSTR elementId) {
  Guard guard(ElementsLock());
  elementId_ = BstrText(elementId);
  return S_OK;
}
// The flag is kept as given and not reduced to 0 or 1, so GetCreatesPage returns the same number.
HRESULT FakeElement::SetCreatesPage(LONG flag) {
  Guard guard(ElementsLock());
  createsPage_ = flag;
  return S_OK;
}
HRESULT FakeElement::SetSkipAsCreator(LONG flag) {
  Guard guard(ElementsLock());
  skipAsCreator_ = flag;
  return S_OK;
}

}  // namespace fakehost
