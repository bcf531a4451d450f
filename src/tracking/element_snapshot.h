// Reading host objects: the ElementInfo snapshot of one IHostElement, its
// identity, and the few single getters a scan needs. Every getter's
// out-parameter is pre-set and its status ignored, so a failing getter reads
// as 0, null, "" or an all-zero rectangle. UI thread only.
#ifndef TALLYHAWK_TRACKING_ELEMENT_SNAPSHOT_H
#define TALLYHAWK_TRACKING_ELEMENT_SNAPSHOT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "compose/element_info.h"
#include "platform/bstr.h"
#include "platform/decimal_text.h"
#include "tallyhawk/host.h"

// Owns one reference to a host element and releases it on destruction.
class HostElementRef {
 public:
  HostElementRef() = default;
  // Takes over a reference the caller already holds.
  explicit HostElementRef(IHostElement* adopted) : element_(adopted) {}
  HostElementRef(HostElementRef&& other) noexcept : element_(std::exchange(other.element_, nullptr)) {}
  HostElementRef& operator=(HostElementRef&& other) noexcept {
    std::swap(element_, other.element_);
    return *this;
  }
  HostElementRef(const HostElementRef&) = delete;
  HostElementRef& operator=(const HostElementRef&) = delete;
  ~HostElementRef() {
    if (element_) element_->Release();
  }

  IHostElement* get() const { return element_; }
  // Hands the reference to the caller.
  IHostElement* release() { return std::exchange(element_, nullptr); }

 private:
  IHostElement* element_ = nullptr;
};

// The object as IHostElement, with a reference; empty for a null object or
// one that refuses the interface.
HostElementRef QueryHostElement(IUnknown* object);

// The values a snapshot reads from the host.
enum class SnapshotText { kElementId, kPageId, kName, kParams, kUniqueId };
enum class SnapshotNumber {
  kPageStep,
  kClickPolicy,
  kExposurePolicy,
  kExposureEndPolicy,
  kCreatesPage,
  kSkipAsCreator,
};

// Calls the eleven getters of a snapshot of `element` (not null) in their
// fixed order, handing each answer to `sink`: Text(field, text) with the
// BSTR (null when absent or failed; freed after the call) and
// Number(field, value) (0 when failed).
template <typename Sink>
void ReadSnapshot(IHostElement* element, Sink& sink) {
  // Each getter is called directly (a plain virtual call), not through a
  // member pointer, so the field of each answer is known where it lands.
  const auto text = [&](SnapshotText field, auto get) {
    platform::BstrHolder value;
    get(value.Out());
    sink.Text(field, value.Get());
  };
  const auto number = [&](SnapshotNumber field, auto get) {
    LONG value = 0;
    get(&value);
    sink.Number(field, value);
  };
  text(SnapshotText::kElementId, [element](BSTR* out) { element->GetElementId(out); });
  text(SnapshotText::kPageId, [element](BSTR* out) { element->GetPageId(out); });
  number(SnapshotNumber::kPageStep, [element](LONG* out) { element->GetPageStep(out); });
  text(SnapshotText::kName, [element](BSTR* out) { element->GetName(out); });
  text(SnapshotText::kParams, [element](BSTR* out) { element->GetParams(out); });
  number(SnapshotNumber::kClickPolicy, [element](LONG* out) { element->GetClickPolicy(out); });
  number(SnapshotNumber::kExposurePolicy,
         [element](LONG* out) { element->GetExposurePolicy(out); });
  number(SnapshotNumber::kExposureEndPolicy,
         [element](LONG* out) { element->GetExposureEndPolicy(out); });
  text(SnapshotText::kUniqueId, [element](BSTR* out) { element->GetUniqueId(out); });
  number(SnapshotNumber::kCreatesPage, [element](LONG* out) { element->GetCreatesPage(out); });
  number(SnapshotNumber::kSkipAsCreator,
         [element](LONG* out) { element->GetSkipAsCreator(out); });
}

// COM identity: the object's IUnknown pointer, or the element pointer itself
// when the object gives none. 0 for null. Stable while a reference is held.
uintptr_t HostIdentity(IHostElement* element);
// The identity as signed 64-bit decimal text.
std::u16string FormatIdentity(uintptr_t identity);

// The snapshot of `element`: a default record for null. Calls the eleven
// getters in their fixed order; an empty unique id is replaced by the
// identity's text.
ElementInfo MakeElementInfo(IHostElement* element);
// The same, with the identity already known (saves one interface query);
// 0 means not known.
ElementInfo MakeElementInfo(IHostElement* element, uintptr_t identity);
// A default record again, keeping the strings' storage.
void ClearElementInfo(ElementInfo& info);
// The identity's text (as FormatIdentity gives it) into `out`, reusing its
// storage.
void AssignIdentity(uintptr_t identity, std::u16string& out);

std::u16string ReadPageId(IHostElement* element);
std::u16string ReadElementId(IHostElement* element);
// Whether the page id, else the element id, is non-empty: the two reads of
// marking, without copying either text.
bool HasPageOrElementId(IHostElement* element);
RECT ReadRect(IHostElement* element);
LONG ReadStackOrder(IHostElement* element);
// Hidden flag 0 and visible flag non-zero; false for null.
bool IsShown(IHostElement* element);
HostElementRef ReadFirstChild(IHostElement* element);
HostElementRef ReadNextSibling(IHostElement* element);

#endif
