// Snapshots and single reads of host objects, with every out-parameter
// pre-set so that failing or silent getters yield the defaults.
#include "tracking/element_snapshot.h"

#include <string>

#include "platform/bstr.h"

namespace {

using Getter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(BSTR*);
using LongGetter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(LONG*);
using ElementGetter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(IHostElement**);

// The element must not be null here; the callers test it first.
std::u16string ReadText(IHostElement* element, Getter getter) {
  platform::BstrHolder text;
  (element->*getter)(text.Out());
  return text.ValueOrEmpty();
}

// A null BSTR and one of length zero both count as no text.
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

// The reference that a COM getter returns with its pointer is adopted as it is, without another
// AddRef; a null answer gives an empty ref.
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
  // A successful query adds the reference that the returned ref adopts; on refusal `found` stays
  // null and there is nothing to release.
  object->QueryInterface(IID_IHostElement, &found);
  return HostElementRef(static_cast<IHostElement*>(found));
}

// COM hands out the same IUnknown pointer whichever interface is asked, so two interface pointers
// to one object compare equal here.
uintptr_t HostIdentity(IHostElement* element) {
  if (!element) return 0;
  void* unknown = nullptr;
  element->QueryInterface(IID_IUnknown, &unknown);
  if (!unknown) return reinterpret_cast<uintptr_t>(element);
  // The pointer is kept only as a number, so the query's reference is given back at once; the
  // caller's own reference keeps the object alive.
  static_cast<IUnknown*>(unknown)->Release();
  return reinterpret_cast<uintptr_t>(unknown);
}

void AssignIdentity(uintptr_t identity, std::u16string& out) {
  // The signed cast makes an identity with its top bit set print as negative: all bits set gives
  // "-1".
  platform::AssignDecimal(static_cast<intptr_t>(identity), out);
}

std::u16string FormatIdentity(uintptr_t identity) {
  std::u16string text;
  AssignIdentity(identity, text);
  return text;
}

ElementInfo MakeElementInfo(IHostElement* element) { return MakeElementInfo(element, 0); }

namespace {

// Writes a snapshot's answers into a record.
struct InfoSink {
  ElementInfo& info;
  void Text(SnapshotText field, BSTR value) {
    // Indexed by the enumerator's value, so the order must match SnapshotText: kName is 2 and
    // lands in `name`. Adding or moving an enumerator means changing this list too.
    std::u16string* texts[] = {&info.elementId, &info.pageId, &info.name, &info.params,
                               &info.uniqueId};
    std::u16string& out = *texts[static_cast<size_t>(field)];
    // Copied into the record because the BSTR is freed once this call returns.
    out.assign(platform::BstrView(value));
  }
  void Number(SnapshotNumber field, LONG value) {
    // Same rule for SnapshotNumber: kPageStep is 0 and kSkipAsCreator is 5.
    int32_t* numbers[] = {&info.pageStep,          &info.clickPolicy, &info.exposurePolicy,
                          &info.exposureEndPolicy, &info.createsPage, &info.skipAsCreator};
    *numbers[static_cast<size_t>(field)] = value;
  }
};

}  // namespace

ElementInfo MakeElementInfo(IHostElement* element, uintptr_t identity) {
  ElementInfo info;
  if (!element) return info;
  info.hostElement = element;
  InfoSink sink{info};
  ReadSnapshot(element, sink);
  // The identity is queried only when the host gave no unique id and the caller passed 0, so an
  // element with its own id costs no extra query.
  if (info.uniqueId.empty()) AssignIdentity(identity ? identity : HostIdentity(element), info.uniqueId);
  return info;
}

// The fields are reset by name, so a field added to ElementInfo must be added here as well, or a
// reused record carries its old value into the next element.
void ClearElementInfo(ElementInfo& info) {
  for (std::u16string* text :
       {&info.elementId, &info.pageId, &info.params, &info.name, &info.windowName, &info.uniqueId,
        &info.videoContentId, &info.startType, &info.startReason, &info.contentType,
        &info.videoLength, &info.videoIndex, &info.playDuration, &info.endReason})
    text->clear();
  info.appStayMs = info.pageStayMs = info.exposureStayMs = 0;
  info.pageStep = 0;
  info.paramMap = decltype(info.paramMap)();
  info.clickPolicy = info.exposurePolicy = info.exposureEndPolicy = 0;
  info.hostElement = nullptr;
  info.createsPage = info.skipAsCreator = 0;
}

std::u16string ReadPageId(IHostElement* element) {
  return element ? ReadText(element, &IHostElement::GetPageId) : std::u16string();
}

std::u16string ReadElementId(IHostElement* element) {
  return element ? ReadText(element, &IHostElement::GetElementId) : std::u16string();
}

bool HasPageOrElementId(IHostElement* element) {
  if (!element) return false;
  // The element id is asked for only when the page id is empty.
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
  // The hidden flag wins: a hidden element is never asked whether it is visible. A failed read
  // gives 0, which means not hidden here but not visible below.
  if (ReadLong(element, &IHostElement::GetHidden) != 0) return false;
  return ReadLong(element, &IHostElement::GetVisible) != 0;
}

HostElementRef ReadFirstChild(IHostElement* element) {
  return ReadElement(element, &IHostElement::GetFirstChild);
}

// An empty ref marks the end of the sibling chain.
HostElementRef ReadNextSibling(IHostElement* element) {
  return ReadElement(element, &IHostElement::GetNextSibling);
}
