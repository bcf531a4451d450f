// A host element whose links are plain pointers a test sets at will, so it
// can form what no well-behaved host would: sibling cycles, a child that is
// its own ancestor, chains tens of thousands deep. Elements live in a pool
// that owns them; references are counted so a test can check the balance.
#ifndef TALLYHAWK_TESTS_TRACKING_SCRIPTED_ELEMENT_H
#define TALLYHAWK_TESTS_TRACKING_SCRIPTED_ELEMENT_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tallyhawk/host.h"

namespace trackingtest {

class ScriptedElement final : public IHostElement {
 public:
  // Links and properties; null links end the child list.
  ScriptedElement* firstChild = nullptr;
  ScriptedElement* nextSibling = nullptr;
  RECT rect{0, 0, 100, 100};
  LONG hidden = 0;
  LONG visible = 1;
  LONG stackOrder = 0;
  std::u16string elementId;
  std::u16string pageId;
  std::u16string uniqueId;
  bool refuseHostElement = false;
  // Answered for IID_IUnknown instead of this object (a separate identity).
  IUnknown* identity = nullptr;
  // Every getter called, in order, when set.
  std::vector<std::string>* calls = nullptr;
  // Runs inside every getter, after logging: a host calling back.
  std::function<void(const std::string& getter)> onCall;
  // Getters answered before every later one fails with E_FAIL and leaves its
  // out-parameter untouched; negative: none fails.
  long answersLeft = -1;
  long refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }

  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** next) override;
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** child) override;
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRect(RECT* value) override;
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR, LONG_PTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearParams() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetParams(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG) override { return E_NOTIMPL; }

 private:
  // Logs the call; false when the getter is to fail.
  bool Log(const char* getter);
  HRESULT Link(const char* getter, ScriptedElement* ScriptedElement::*link, IHostElement** out);
  HRESULT Text(const char* getter, const std::u16string& value, BSTR* out);
  HRESULT Long(const char* getter, LONG value, LONG* out);
};

// Owns scripted elements; addresses stay fixed for the pool's lifetime.
class ElementPool {
 public:
  ScriptedElement& Add();
  // A chain of `depth` elements, each the only child of the one before; the
  // last carries `elementId`. Returns the top.
  ScriptedElement& Chain(size_t depth, const std::u16string& elementId);
  // True when every element holds exactly its pool reference again.
  bool Balanced() const;

 private:
  std::vector<std::unique_ptr<ScriptedElement>> elements_;
};

}  // namespace trackingtest

#endif
