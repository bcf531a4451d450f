// A small host window for the host layer's tests: reference counted, with a
// window id, a second interface reference of the same object (an alias) and
// switches for hostile identity answers. Every other getter fails.
#ifndef TALLYHAWK_TESTS_HOST_FAKE_WINDOW_H
#define TALLYHAWK_TESTS_HOST_FAKE_WINDOW_H

#include <functional>
#include <utility>

#include "tallyhawk/host.h"

namespace hosttest {

// IHostElement with every operation failing, so fakes override only what
// they answer.
class FailingElement : public IHostElement {
 public:
  HRESULT STDMETHODCALLTYPE GetName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHidden(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVisible(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRect(RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR, LONG_PTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearParams() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetParams(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG) override { return E_NOTIMPL; }

 protected:
  virtual ~FailingElement() = default;
};

// Lives on the test's stack: the test's own reference is the one it starts
// with, and the fixture checks that every other reference came back.
class FakeWindow final : public FailingElement {
 public:
  explicit FakeWindow(LONG windowId = 0) : alias_(*this), windowId_(windowId) {}
  ~FakeWindow() override = default;

  // A window that deletes itself at its last Release and then sets
  // `*destroyed`; the caller holds the one reference it starts with.
  static FakeWindow* MakeHeap(bool* destroyed) {
    auto* window = new FakeWindow();
    window->destroyed_ = destroyed;
    return window;
  }

  // The same object through a different interface reference.
  IHostElement* Alias() { return &alias_; }
  // Refs beyond the test's own.
  ULONG ExtraRefs() const { return refs_ - 1; }

  void SetWindowId(LONG id) { windowId_ = id; }
  void FailWindowId() { failWindowId_ = true; }
  // QueryInterface(IID_IUnknown) fails (E_NOINTERFACE) or succeeds with null.
  void RefuseIdentity() { refuseIdentity_ = true; }
  void AnswerNullIdentity() { nullIdentity_ = true; }
  // Runs once inside the next GetWindowId call (re-entry into the caller).
  void OnNextWindowId(std::function<void()> action) { onWindowId_ = std::move(action); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown && refuseIdentity_) return E_NOINTERFACE;
    if (riid == IID_IUnknown && nullIdentity_) return S_OK;
    if (riid != IID_IUnknown && riid != IID_IHostElement) return E_NOINTERFACE;
    *out = static_cast<IHostElement*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG remaining = --refs_;
    if (remaining == 0 && destroyed_) {
      *destroyed_ = true;
      delete this;
    }
    return remaining;
  }
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) override {
    if (auto action = std::exchange(onWindowId_, nullptr)) action();
    if (failWindowId_) return E_FAIL;
    *id = windowId_;
    return S_OK;
  }

 private:
  // Forwards counting and identity to the window; answers IHostElement
  // with itself, as a tear-off interface would.
  class AliasRef final : public FailingElement {
   public:
    explicit AliasRef(FakeWindow& window) : window_(window) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      if (riid == IID_IUnknown) return window_.QueryInterface(riid, out);
      if (!out) return E_POINTER;
      *out = this;
      AddRef();
      return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return window_.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return window_.Release(); }
    HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) override { return window_.GetWindowId(id); }

   private:
    FakeWindow& window_;
  };

  AliasRef alias_;
  ULONG refs_ = 1;
  LONG windowId_;
  bool failWindowId_ = false;
  bool refuseIdentity_ = false;
  bool nullIdentity_ = false;
  std::function<void()> onWindowId_;
  bool* destroyed_ = nullptr;  // set for heap windows only
};

}  // namespace hosttest

#endif
