// The element the bridge names in a change event when the widget that
// changed has no element id of its own. Qt tells only the widget that moved
// or hid, not the tracked widgets inside it, and the reporter rescans only
// for changes of elements with an element id; this one has an id, belongs
// to no window and is never seen by a scan. It only says "rescan soon".
#ifndef TALLYHAWK_QT_CHANGE_CARRIER_H
#define TALLYHAWK_QT_CHANGE_CARRIER_H

#include "element_base.h"

namespace tallyhawk::qt {

class ChangeCarrier final : public ElementBase {
 public:
  static constexpr char16_t kElementId[] = u"tallyhawk.qt.change";

  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** next) override;
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** child) override;
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* hidden) override;
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* visible) override;
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* pageId) override;
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR pageId) override;
  HRESULT STDMETHODCALLTYPE GetRect(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) override;
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* order) override;
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR first, LONG_PTR second) override;
  HRESULT STDMETHODCALLTYPE ClearParams() override;
  HRESULT STDMETHODCALLTYPE GetParams(BSTR* params) override;
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* uniqueId) override;
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR uniqueId) override;
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR* elementId) override;
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR elementId) override;
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* flag) override;
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG flag) override;
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* flag) override;
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG flag) override;

 private:
  bool Alive() const override { return true; }
};

}  // namespace tallyhawk::qt

#endif
