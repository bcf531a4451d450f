// The scripted host element: answers from its fields, logs its getters.
#include "scripted_element.h"

namespace trackingtest {

// Plays the host side of the COM interface: each implemented getter passes through Log, which
// records the call, runs the test's hook and decides whether the getter fails, and only then is a
// field or a constant handed out. QueryInterface stays outside that path, so it is neither logged
// nor made to fail by the getter budget. The pool owns the elements, and their reference counts
// are bare numbers that free nothing, so a wrong count can still be read at the end.
HRESULT ScriptedElement::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid == IID_IUnknown && identity) {
    // The reference is taken on the separate identity, so this element's own count does not move.
    identity->AddRef();
    *out = identity;
    return S_OK;
  }
  if (riid == IID_IUnknown || (riid == IID_IHostElement && !refuseHostElement)) {
    AddRef();
    *out = static_cast<IHostElement*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

bool ScriptedElement::Log(const char* getter) {
  if (calls) calls->push_back(getter);
  // The hook runs before the budget is read, so it can change `answersLeft` for the very call it
  // is in.
  if (onCall) onCall(getter);
  if (answersLeft < 0) return true;
  // Zero stays zero; counting on to -1 would mean "none fails". With 2 left, two getters answer
  // and every later one fails.
  if (answersLeft == 0) return false;
  --answersLeft;
  return true;
}

// The link is read after the hook, so a hook may change it.
HRESULT ScriptedElement::Link(const char* getter, ScriptedElement* ScriptedElement::*link,
                              IHostElement** out) {
  if (!Log(getter)) return E_FAIL;
  ScriptedElement* target = this->*link;
  *out = target;
  // The caller owns this reference. A null link is still a success, which is how a child list
  // ends.
  if (target) target->AddRef();
  return S_OK;
}

HRESULT ScriptedElement::Text(const char* getter, const std::u16string& value, BSTR* out) {
  if (!Log(getter)) return E_FAIL;
  *out = SysAllocStringLen(value.data(), static_cast<uint32_t>(value.size()));
  return S_OK;
}

HRESULT ScriptedElement::Long(const char* getter, LONG value, LONG* out) {
  // `value` was copied before the hook ran, so a hook that changes the field affects only the next
  // call; Text takes a reference and GetRect reads late, so both see the change at once.
  if (!Log(getter)) return E_FAIL;
  *out = value;
  return S_OK;
}

HRESULT ScriptedElement::GetName(BSTR* name) { return Text("GetName", u"scripted", name); }
HRESULT ScriptedElement::GetNextSibling(IHostElement** next) {
  return Link("GetNextSibling", &ScriptedElement::nextSibling, next);
}
HRESULT ScriptedElement::GetFirstChild(IHostElement** child) {
  return Link("GetFirstChild", &ScriptedElement::firstChild, child);
}
HRESULT ScriptedElement::GetHidden(LONG* value) { return Long("GetHidden", hidden, value); }
HRESULT ScriptedElement::GetVisible(LONG* value) { return Long("GetVisible", visible, value); }
HRESULT ScriptedElement::GetPageId(BSTR* value) { return Text("GetPageId", pageId, value); }
HRESULT ScriptedElement::GetRect(RECT* value) {
  if (!Log("GetRect")) return E_FAIL;
  *value = rect;
  return S_OK;
}
HRESULT ScriptedElement::GetStackOrder(LONG* value) {
  return Long("GetStackOrder", stackOrder, value);
}
HRESULT ScriptedElement::GetPageStep(LONG* value) { return Long("GetPageStep", 0, value); }
HRESULT ScriptedElement::GetParams(BSTR* value) { return Text("GetParams", u"", value); }
HRESULT ScriptedElement::GetClickPolicy(LONG* value) { return Long("GetClickPolicy", 0, value); }
HRESULT ScriptedElement::GetExposurePolicy(LONG* value) {
  return Long("GetExposurePolicy", 0, value);
}
HRESULT ScriptedElement::GetExposureEndPolicy(LONG* value) {
  return Long("GetExposureEndPolicy", 0, value);
}
HRESULT ScriptedElement::GetUniqueId(BSTR* value) { return Text("GetUniqueId", uniqueId, value); }
HRESULT ScriptedElement::GetElementId(BSTR* value) {
  return Text("GetElementId", elementId, value);
}
HRESULT ScriptedElement::GetCreatesPage(LONG* value) { return Long("GetCreatesPage", 0, value); }
HRESULT ScriptedElement::GetSkipAsCreator(LONG* value) {
  return Long("GetSkipAsCreator", 0, value);
}

ScriptedElement& ElementPool::Add() {
  elements_.push_back(std::make_unique<ScriptedElement>());
  return *elements_.back();
}

ScriptedElement& ElementPool::Chain(size_t depth, const std::u16string& elementId) {
  ScriptedElement& top = Add();
  ScriptedElement* last = &top;
  // The top exists before the loop, so depths 0 and 1 both give a single element, which then
  // carries the id itself.
  for (size_t level = 1; level < depth; ++level) {
    ScriptedElement& next = Add();
    last->firstChild = &next;
    last = &next;
  }
  last->elementId = elementId;
  return top;
}

bool ElementPool::Balanced() const {
  for (const auto& element : elements_)
    if (element->refs != 1) return false;
  return true;
}

}  // namespace trackingtest
