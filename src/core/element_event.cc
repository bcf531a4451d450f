// Element and video events reported by the host: its pairs become the
// event's ElementInfo, and a "trigger_source" or a "zr_clck" with
// "trigger_play" updates the page context records. The host's pairs are
// read once, straight into the packed UTF-8 block the event carries; the
// record they fill is reused from call to call, so its field texts keep
// their storage.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "compose/element_param_names.h"
#include "core/com_guard.h"
#include "core/tallyhawk.h"
#include "platform/bstr.h"
#include "platform/collate.h"
#include "platform/per_thread.h"
#include "platform/text.h"
#include "tracking/element_snapshot.h"

namespace {

// A host whose iteration never reaches its end must not hang the UI thread.
constexpr size_t kMaxPairs = size_t{1} << 20;

using Field = std::u16string ElementInfo::*;

Field FieldOfKey(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, Field>, 10> kFields = {{
      {"zr_pgid", &ElementInfo::pageId},
      {"zr_eid", &ElementInfo::elementId},
      {"zr_video_contentid", &ElementInfo::videoContentId},
      {"zr_start_type", &ElementInfo::startType},
      {"zr_start_reason", &ElementInfo::startReason},
      {"zr_content_type", &ElementInfo::contentType},
      {"zr_video_length", &ElementInfo::videoLength},
      {"zr_video_index", &ElementInfo::videoIndex},
      {"zr_play_duration", &ElementInfo::playDuration},
      {"zr_end_reason", &ElementInfo::endReason},
  }};
  if (key.substr(0, 3) != "zr_") return nullptr;
  for (const auto& [name, field] : kFields)
    if (name == key) return field;
  return nullptr;
}

// A host text: null reads as empty.
std::string_view HostText(const char* text) { return text ? std::string_view(text) : std::string_view(); }

struct IteratorRelease {
  void operator()(IIterator* iterator) const { iterator->Release(); }
};
using IteratorPtr = std::unique_ptr<IIterator, IteratorRelease>;

// The storage of one call: the builders and the event's record, reused by
// the next call on the same thread so that reading pairs allocates only the
// packed blocks. A host that calls in again during a call (from an
// iterator, a getter of the page lookup) gets storage of its own. The
// record lets go of its pairs when the call ends.
class CallStorage {
 public:
  CallStorage()
      : shared_(!inUse_), parts_(shared_ ? Shared() : local_.emplace()), own(parts_.own),
        trigger(parts_.trigger), info(parts_.info) {
    inUse_ = true;
    own.Clear();
    trigger.Clear();
    ClearElementInfo(info);
  }
  CallStorage(const CallStorage&) = delete;
  CallStorage& operator=(const CallStorage&) = delete;
  ~CallStorage() {
    info.paramMap = PackedPairs();
    if (shared_) inUse_ = false;
  }

 private:
  struct Parts {
    PackedPairs::Builder own;
    PackedPairs::Builder trigger;
    ElementInfo info;
  };
  static Parts& Shared() { return platform::PerThread<Parts>(); }
  static thread_local bool inUse_;
  const bool shared_;
  std::optional<Parts> local_;  // only for a call made during another
  Parts& parts_;

 public:
  PackedPairs::Builder& own;
  PackedPairs::Builder& trigger;
  ElementInfo& info;
};

thread_local bool CallStorage::inUse_ = false;

struct SplitPairs {
  PackedPairs triggerParams;
  bool hasTriggerPlay = false;  // "trigger_play" is among the event's own pairs
};

// Fills `storage.info` with the event's fields and own pairs.
SplitPairs ReadPairs(IIterable* params, bool hasTriggerSource, CallStorage& storage) {
  SplitPairs out;
  if (!params) return out;
  IteratorPtr it(params->Begin());
  IteratorPtr end(params->End());
  if (!it || !end) return out;
  PackedPairs::Builder& own = storage.own;
  PackedPairs::Builder& trigger = storage.trigger;
  // The key is used (or copied) before the value is asked for, so a host
  // that reuses one buffer for both texts still gives each pair whole. The
  // builders repair invalid UTF-8 when they pack; the keys are matched as
  // the host gave them, which decides alike, since every key matched is
  // ASCII and neither a broken key nor its repair is.
  for (size_t count = 0; count < kMaxPairs && it->NotEqual(end.get()); ++count, it->Next()) {
    const std::string_view key = HostText(it->Key());
    if (Field field = FieldOfKey(key)) {
      platform::Utf8ToUtf16(HostText(it->Value()), storage.info.*field);
    } else if (const std::string* mapped = hasTriggerSource ? MapElementParamName(key) : nullptr) {
      trigger.AddKey(*mapped);
      trigger.AddValue(HostText(it->Value()));
    } else {
      out.hasTriggerPlay = out.hasTriggerPlay || key == "trigger_play";
      own.AddKey(key);
      own.AddValue(HostText(it->Value()));
    }
  }
  storage.info.paramMap = own.Pack();
  out.triggerParams = trigger.Pack();
  return out;
}

}  // namespace

HRESULT CTallyhawk::ReportElementEvent(BSTR eventName, IIterable* params) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  return core::GuardedCall([&] {
    const std::optional<std::u16string> name = platform::FromBstr(eventName);
    const bool hasTriggerSource = params && params->Contains("trigger_source");
    CallStorage storage;
    const SplitPairs pairs = ReadPairs(params, hasTriggerSource, storage);
    const ElementInfo& info = storage.info;

    tracker.OnElementEvent(info);
    if (hasTriggerSource) {
      tracker.OnTriggerSource(pairs.triggerParams);
      PostEvent(name, info);
      return S_OK;
    }
    PostEvent(name, info);
    if (pairs.hasTriggerPlay && name && platform::CollateEqual(*name, u"zr_clck"))
      tracker.OnTriggerPlayClick(info.paramMap);
    return S_OK;
  });
}
