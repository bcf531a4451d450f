// What every element of the adapter shares: COM identity and reference
// counting, the page step the reporter stores, and the two opaque
// attributes. Elements are used on the GUI thread; the count is atomic
// because COM asks for it.
#ifndef TALLYHAWK_QT_ELEMENT_BASE_H
#define TALLYHAWK_QT_ELEMENT_BASE_H

#include <atomic>

#include "tallyhawk/host.h"

namespace tallyhawk::qt {

class ElementBase : public IHostElement {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR value) override;
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR value) override;
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG* step) override;
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG step) override;

 protected:
  ElementBase() = default;
  virtual ~ElementBase() = default;
  // False once the Qt object behind the element is gone: every getter then
  // fails and leaves its out-parameter as the caller set it.
  virtual bool Alive() const = 0;

 private:
  std::atomic<ULONG> refCount_{1};
  LONG pageStep_ = 0;
  LONG_PTR attributeA_ = 0;
  LONG_PTR attributeB_ = 0;
};

// Fills `*out` with `value` when both the pointer and the element are good.
template <typename T>
HRESULT WriteValue(bool alive, T* out, T value) {
  if (!out) return E_POINTER;
  if (!alive) return E_FAIL;
  *out = value;
  return S_OK;
}

}  // namespace tallyhawk::qt

#endif
