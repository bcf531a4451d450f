// Snapshots and single reads of host objects, with every out-parameter
// pre-set so that failing or silent getters yield the defaults.
#include "tracking/element_snapshot.h"

#include <string>

#include "platform/bstr.h"

namespace {

using Getter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(BSTR*);
using LongGetter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(LONG*);
using ElementGetter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(IHostElement**);

std::u16string ReadText(IHostElement* element, Getter getter) {
  platform::BstrHolder text;
  (element->*getter)(text.Out());
  return text.ValueOrEmpty();
}

int32_t ReadLong(IHostElement* element, LongGetter getter) {
  LONG value = 0;
  (element->*getter)(&value);
  return value;
}

HostElementRef ReadElement(IHostElement* element, ElementGetter getter) {
  if (!element) return {};
  IHostElement* found = nullptr;
  (element->*getter)(&found);
  return HostElementRef(found);
}

}  // namespace

HostElementRef QueryHostElement(IUnknown* object) {
  if (!object) return {};
  void* found = nullptr;
  object->QueryInterface(IID_IHostElement, &found);
  return HostElementRef(static_cast<IHostElement*>(found));
}

uintptr_t HostIdentity(IHostElement* element) {
  if (!element) return 0;
  void* unknown = nullptr;
  element->QueryInterface(IID_IUnknown, &unknown);
  if (!unknown) return reinterpret_cast<uintptr_t>(element);
  static_cast<IUnknown*>(unknown)->Release();
  return reinterpret_cast<uintptr_t>(unknown);
}

std::u16string FormatIdentity(uintptr_t identity) {
  const std::string digits = std::to_string(static_cast<long long>(static_cast<intptr_t>(identity)));
  return std::u16string(digits.begin(), digits.end());
}

ElementInfo MakeElementInfo(IHostElement* element) { return MakeElementInfo(element, 0); }

ElementInfo MakeElementInfo(IHostElement* element, uintptr_t identity) {
  ElementInfo info;
  if (!element) return info;
  info.hostElement = element;
  info.elementId = ReadText(element, &IHostElement::GetElementId);
  info.pageId = ReadText(element, &IHostElement::GetPageId);
  info.pageStep = ReadLong(element, &IHostElement::GetPageStep);
  info.name = ReadText(element, &IHostElement::GetName);
  info.params = ReadText(element, &IHostElement::GetParams);
  info.clickPolicy = ReadLong(element, &IHostElement::GetClickPolicy);
  info.exposurePolicy = ReadLong(element, &IHostElement::GetExposurePolicy);
  info.exposureEndPolicy = ReadLong(element, &IHostElement::GetExposureEndPolicy);
  info.uniqueId = ReadText(element, &IHostElement::GetUniqueId);
  if (info.uniqueId.empty())
    info.uniqueId = FormatIdentity(identity ? identity : HostIdentity(element));
  info.createsPage = ReadLong(element, &IHostElement::GetCreatesPage);
  info.skipAsCreator = ReadLong(element, &IHostElement::GetSkipAsCreator);
  return info;
}

std::u16string ReadPageId(IHostElement* element) {
  return element ? ReadText(element, &IHostElement::GetPageId) : std::u16string();
}

std::u16string ReadElementId(IHostElement* element) {
  return element ? ReadText(element, &IHostElement::GetElementId) : std::u16string();
}

RECT ReadRect(IHostElement* element) {
  RECT rect{0, 0, 0, 0};
  if (element) element->GetRect(&rect);
  return rect;
}

LONG ReadStackOrder(IHostElement* element) {
  return element ? ReadLong(element, &IHostElement::GetStackOrder) : 0;
}

bool IsShown(IHostElement* element) {
  if (!element) return false;
  if (ReadLong(element, &IHostElement::GetHidden) != 0) return false;
  return ReadLong(element, &IHostElement::GetVisible) != 0;
}

HostElementRef ReadFirstChild(IHostElement* element) {
  return ReadElement(element, &IHostElement::GetFirstChild);
}

HostElementRef ReadNextSibling(IHostElement* element) {
  return ReadElement(element, &IHostElement::GetNextSibling);
}
