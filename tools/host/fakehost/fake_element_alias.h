// The tear-off interface reference of a substitute-host element; only the
// element's own sources include this.
#ifndef TALLYHAWK_TOOLS_HOST_FAKE_ELEMENT_ALIAS_H
#define TALLYHAWK_TOOLS_HOST_FAKE_ELEMENT_ALIAS_H

#include "fakehost/fake_element.h"

namespace fakehost {

// A second interface reference of one element, as a tear-off interface
// is: it counts references with the element, answers IID_IUnknown with the
// element's identity and IID_IHostElement with itself, and forwards every
// getter and setter.
class FakeElement::AliasRef final : public IHostElement {
 public:
  // Takes no reference on the element. The element owns its alias through alias_, so a counted
  // reference back would keep the element alive for good.
  explicit AliasRef(FakeElement& element) : element_(element) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // Left wholly to the element, null check included, so both references hand out the same
    // IUnknown pointer. COM callers compare that pointer to tell whether two interface pointers
    // are one object, and the element's identity switches apply here too.
    if (riid == IID_IUnknown) return element_.QueryInterface(riid, out);
    if (!out) return E_POINTER;
    *out = nullptr;
    // `*out` is already null here, so a refused caller is not left with a stale pointer. The
    // element is not asked about IID_IHostElement, so RefuseHostElement does not affect a query
    // made through the alias.
    if (riid != IID_IHostElement) return E_NOINTERFACE;
    *out = static_cast<IHostElement*>(this);
    // Goes to the element's count: the caller may pay this reference back through either pointer.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return element_.AddRef(); }
  // If this gives up the last reference, the element and the alias it owns may be gone when the
  // call returns, so no member is touched afterwards.
  ULONG STDMETHODCALLTYPE Release() override { return element_.Release(); }
  // Getters are counted, logged, hooked and failed by the element: a GetName through the alias
  // adds one to the element's Calls("GetName").
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override { return element_.GetName(name); }
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** next) override {
    // The pointer comes back just as the element answers it; the alias does not wrap it in a
    // second alias.
    return element_.GetNextSibling(next);
  }
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** child) override {
    return element_.GetFirstChild(child);
  }
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* hidden) override { return element_.GetHidden(hidden); }
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* visible) override {
    return element_.GetVisible(visible);
  }
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* pageId) override { return element_.GetPageId(pageId); }
  // The alias stores nothing itself, so a value set through one reference is read back through the
  // other.
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR pageId) override { return element_.SetPageId(pageId); }
  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR value) override {
    return element_.SetAttributeA(value);
  }
  HRESULT STDMETHODCALLTYPE GetRect(RECT* rect) override { return element_.GetRect(rect); }
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) override { return element_.GetWindowId(id); }
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* order) override {
    return element_.GetStackOrder(order);
  }
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG* step) override { return element_.GetPageStep(step); }
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG step) override { return element_.SetPageStep(step); }
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR value) override {
    return element_.SetAttributeB(value);
  }
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR first, LONG_PTR second) override {
    // Both integers carry text pointers and pass through uncopied, so the texts must stay valid
    // for the length of the call.
    return element_.SetParam(first, second);
  }
  HRESULT STDMETHODCALLTYPE ClearParams() override { return element_.ClearParams(); }
  HRESULT STDMETHODCALLTYPE GetParams(BSTR* params) override { return element_.GetParams(params); }
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* policy) override {
    return element_.GetClickPolicy(policy);
  }
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG policy) override {
    return element_.SetClickPolicy(policy);
  }
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* policy) override {
    return element_.GetExposurePolicy(policy);
  }
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG policy) override {
    return element_.SetExposurePolicy(policy);
  }
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* policy) override {
    return element_.GetExposureEndPolicy(policy);
  }
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG policy) override {
    return element_.SetExposureEndPolicy(policy);
  }
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* uniqueId) override {
    return element_.GetUniqueId(uniqueId);
  }
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR uniqueId) override {
    return element_.SetUniqueId(uniqueId);
  }
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR* elementId) override {
    return element_.GetElementId(elementId);
  }
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR elementId) override {
    return element_.SetElementId(elementId);
  }
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* flag) override {
    return element_.GetCreatesPage(flag);
  }
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG flag) override {
    return element_.SetCreatesPage(flag);
  }
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* flag) override {
    return element_.GetSkipAsCreator(flag);
  }
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG flag) override {
    return element_.SetSkipAsCreator(flag);
  }

 private:
  // Bound once and not counted. Every method here goes through it, so none may be called after the
  // element is destroyed.
  FakeElement& element_;
};

}  // namespace fakehost

#endif
