// A cheap host UI object for benchmarks: every getter reads its field as a
// real host's plain virtual getter would (a BSTR made for each text, a
// reference for each returned object), takes no lock, and adds one to a
// per-object count of that getter. Children are linked to their next
// sibling, so walking a child list costs one step per child.
//
// Thread: one thread at a time; nothing is guarded. FakeElement is the
// substitute host for tests; this one is for measuring.
#ifndef TALLYHAWK_TOOLS_HOST_PLAIN_ELEMENT_H
#define TALLYHAWK_TOOLS_HOST_PLAIN_ELEMENT_H

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fakehost/com_ptr.h"
#include "tallyhawk/host.h"

namespace fakehost {

// The calls a PlainElement counts: QueryInterface and every getter.
enum class HostCall : uint8_t {
  kQueryInterface,
  kGetName,
  kGetNextSibling,
  kGetFirstChild,
  kGetHidden,
  kGetVisible,
  kGetPageId,
  kGetRect,
  kGetWindowId,
  kGetStackOrder,
  kGetPageStep,
  kGetParams,
  kGetClickPolicy,
  kGetExposurePolicy,
  kGetExposureEndPolicy,
  kGetUniqueId,
  kGetElementId,
  kGetCreatesPage,
  kGetSkipAsCreator,
};
inline constexpr size_t kHostCallKinds = 19;

// Calls of each kind on one object.
using HostCallCounts = std::array<uint32_t, kHostCallKinds>;

class PlainElement final : public IHostElement {
 public:
  static ComPtr<PlainElement> Make(std::string name);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** next) override;
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** child) override;
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* hidden) override;
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* visible) override;
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* pageId) override;
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR pageId) override;
  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR value) override;
  HRESULT STDMETHODCALLTYPE GetRect(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) override;
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* order) override;
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG* step) override;
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG step) override;
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR value) override;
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

  // Host-side setters (UTF-8), chainable; an absent text is std::nullopt.
  PlainElement& WithRect(RECT rect);
  PlainElement& WithHidden(bool hidden);
  PlainElement& WithPageId(const std::optional<std::string>& id);
  PlainElement& WithElementId(const std::optional<std::string>& id);
  PlainElement& WithUniqueId(const std::optional<std::string>& id);
  PlainElement& WithParams(const std::optional<std::string>& params);

  // A new last child, owned by this element; the reference stays valid as
  // long as this element lives.
  PlainElement& AddChild(std::string name, RECT rect);
  RECT Rect() const { return rect_; }

  // While set, every counted call on any PlainElement is also appended here,
  // in the order it was made. One thread at a time.
  struct CallRecord {
    PlainElement* element;
    HostCall call;
  };
  static void RecordCallsInto(std::vector<CallRecord>* log) { log_ = log; }

  // Calls counted on this object since it was made or last reset.
  const HostCallCounts& Calls() const { return calls_; }
  void ResetCalls() { calls_.fill(0); }

 private:
  explicit PlainElement(std::string name);
  ~PlainElement() = default;
  PlainElement(const PlainElement&) = delete;
  PlainElement& operator=(const PlainElement&) = delete;

  void Count(HostCall call) {
    ++calls_[static_cast<size_t>(call)];
    if (log_) log_->push_back({this, call});
  }
  HRESULT Text(HostCall call, const std::optional<std::u16string>& field, BSTR* out);
  HRESULT Long(HostCall call, LONG field, LONG* out);
  HRESULT Link(HostCall call, PlainElement* target, IHostElement** out);

  static inline std::vector<CallRecord>* log_ = nullptr;

  std::atomic<ULONG> refs_{1};
  std::optional<std::u16string> name_;
  std::optional<std::u16string> pageId_;
  std::optional<std::u16string> elementId_;
  std::optional<std::u16string> uniqueId_;
  std::optional<std::u16string> params_;
  RECT rect_{0, 0, 0, 0};
  LONG hidden_ = 0;
  LONG pageStep_ = 0;
  HostCallCounts calls_{};
  std::vector<ComPtr<PlainElement>> children_;  // owned references
  PlainElement* nextSibling_ = nullptr;          // owned by the parent
};

}  // namespace fakehost

#endif
