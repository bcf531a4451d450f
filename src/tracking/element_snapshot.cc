// Snapshots and single reads of host objects, with every out-parameter
// pre-set so that failing or silent getters yield the defaults.
#include "tracking/element_snapshot.h"

#include <charconv>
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

// Reads into the existing string, so a snapshot refilled in place keeps its
// storage; an absent text reads as empty.
void ReadTextInto(IHostElement* element, Getter getter, std::u16string& out) {
  platform::BstrHolder text;
  (element->*getter)(text.Out());
  if (!text.Get()) {
    out.clear();
    return;
  }
  out.assign(text.Get(), SysStringLen(text.Get()));
}

bool HasText(IHostElement* element, Getter getter) {
  platform::BstrHolder text;
  (element->*getter)(text.Out());
  return text.Get() && SysStringLen(text.Get()) > 0;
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

namespace {

// The identity's signed decimal text into `out`, without a temporary.
void AssignIdentity(uintptr_t identity, std::u16string& out) {
  char digits[24];
  const auto value = static_cast<long long>(static_cast<intptr_t>(identity));
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // Widened one by one: assigning the char range would build a temporary.
  out.resize(static_cast<size_t>(end - digits));
  for (size_t at = 0; at < out.size(); ++at) out[at] = static_cast<char16_t>(digits[at]);
}

}  // namespace

std::u16string FormatIdentity(uintptr_t identity) {
  std::u16string text;
  AssignIdentity(identity, text);
  return text;
}

ElementInfo MakeElementInfo(IHostElement* element) { return MakeElementInfo(element, 0); }

ElementInfo MakeElementInfo(IHostElement* element, uintptr_t identity) {
  ElementInfo info;
  FillElementInfo(element, identity, info);
  return info;
}

void ClearElementInfo(ElementInfo& info) {
  for (std::u16string* text :
       {&info.elementId, &info.pageId, &info.params, &info.name, &info.windowName, &info.uniqueId,
        &info.videoContentId, &info.startType, &info.startReason, &info.contentType,
        &info.videoLength, &info.videoIndex, &info.playDuration, &info.endReason})
    text->clear();
  info.appStayMs = info.pageStayMs = info.exposureStayMs = 0;
  info.pageStep = 0;
  info.paramMap.clear();
  info.clickPolicy = info.exposurePolicy = info.exposureEndPolicy = 0;
  info.hostElement = nullptr;
  info.createsPage = info.skipAsCreator = 0;
}

void FillElementInfo(IHostElement* element, uintptr_t identity, ElementInfo& info) {
  ClearElementInfo(info);
  RefillElementInfo(element, identity, info);
}

void RefillElementInfo(IHostElement* element, uintptr_t identity, ElementInfo& info) {
  info.pageStayMs = info.exposureStayMs = 0;
  info.hostElement = element;
  if (!element) {
    for (std::u16string* text : {&info.elementId, &info.pageId, &info.name, &info.params,
                                 &info.uniqueId})
      text->clear();
    info.pageStep = info.clickPolicy = info.exposurePolicy = info.exposureEndPolicy = 0;
    info.createsPage = info.skipAsCreator = 0;
    return;
  }
  ReadTextInto(element, &IHostElement::GetElementId, info.elementId);
  ReadTextInto(element, &IHostElement::GetPageId, info.pageId);
  info.pageStep = ReadLong(element, &IHostElement::GetPageStep);
  ReadTextInto(element, &IHostElement::GetName, info.name);
  ReadTextInto(element, &IHostElement::GetParams, info.params);
  info.clickPolicy = ReadLong(element, &IHostElement::GetClickPolicy);
  info.exposurePolicy = ReadLong(element, &IHostElement::GetExposurePolicy);
  info.exposureEndPolicy = ReadLong(element, &IHostElement::GetExposureEndPolicy);
  ReadTextInto(element, &IHostElement::GetUniqueId, info.uniqueId);
  if (info.uniqueId.empty()) AssignIdentity(identity ? identity : HostIdentity(element), info.uniqueId);
  info.createsPage = ReadLong(element, &IHostElement::GetCreatesPage);
  info.skipAsCreator = ReadLong(element, &IHostElement::GetSkipAsCreator);
}

std::u16string ReadPageId(IHostElement* element) {
  return element ? ReadText(element, &IHostElement::GetPageId) : std::u16string();
}

std::u16string ReadElementId(IHostElement* element) {
  return element ? ReadText(element, &IHostElement::GetElementId) : std::u16string();
}

bool HasPageOrElementId(IHostElement* element) {
  if (!element) return false;
  return HasText(element, &IHostElement::GetPageId) || HasText(element, &IHostElement::GetElementId);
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
