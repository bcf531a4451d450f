// The IHostElement of one QWidget. The registry creates it the first time
// the reporter or the event bridge needs it and keeps it while the widget
// lives; the element watches the widget through a QPointer, so once the
// widget is destroyed every getter fails and nothing dangles.
#ifndef TALLYHAWK_QT_WIDGET_ELEMENT_H
#define TALLYHAWK_QT_WIDGET_ELEMENT_H

#include <QPointer>
#include <QWidget>

#include "element_base.h"

namespace tallyhawk::qt {

class Registry;

class WidgetElement final : public ElementBase {
 public:
  WidgetElement(QWidget* widget, Registry* registry);

  QWidget* Widget() const { return widget_.data(); }
  // Stacking value of a top-level window: its registration number, so a
  // window registered later never counts as covering an earlier one (each
  // window has its own coordinate space).
  void SetWindowOrder(LONG order) { windowOrder_ = order; }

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
  bool Alive() const override;
  bool IdsFromObjectNames() const;
  HRESULT GetInt(const char* property, LONG* out) const;
  HRESULT SetInt(const char* property, LONG value);
  HRESULT SetText(const char* property, BSTR value);
  // Position of the widget in its parent's children(), found from a hint
  // first so that walking siblings in order stays linear; -1 if absent.
  qsizetype IndexInParent() const;

  QPointer<QWidget> widget_;
  QPointer<Registry> registry_;
  LONG windowOrder_ = 0;
  mutable qsizetype indexHint_ = 0;
};

// The native id of `widget`'s top-level window into `*id`, only when the
// window already has one (S_FALSE, `*id` untouched, otherwise).
HRESULT NativeWindowId(const QWidget* widget, LONG* id);

// The first widget child of `parent` at or after `from` in children() that
// is not a window of its own, not hidden and not clipped away entirely, as
// an element with a reference for the caller; null when there is none.
IHostElement* WidgetChildFrom(Registry* registry, const QWidget* parent, qsizetype from);

}  // namespace tallyhawk::qt

#endif
