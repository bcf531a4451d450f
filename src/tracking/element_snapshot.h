// Reading host objects: the ElementInfo snapshot of one IHostElement, its
// identity, and the few single getters a scan needs. Every getter's
// out-parameter is pre-set and its status ignored, so a failing getter reads
// as 0, null, "" or an all-zero rectangle. UI thread only.
#ifndef TALLYHAWK_TRACKING_ELEMENT_SNAPSHOT_H
#define TALLYHAWK_TRACKING_ELEMENT_SNAPSHOT_H

#include <cstdint>
#include <string>
#include <utility>

#include "compose/element_info.h"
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
// The same into `info`, overwriting every field and reusing the storage its
// strings already have.
void FillElementInfo(IHostElement* element, uintptr_t identity, ElementInfo& info);
// The same for a record whose other fields (window name, video fields,
// parameter map, app stay) are known to be default: only the fields read
// from the host and the stay times are written.
void RefillElementInfo(IHostElement* element, uintptr_t identity, ElementInfo& info);
// A default record again, keeping the strings' storage.
void ClearElementInfo(ElementInfo& info);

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
