// Element and video events reported by the host: its pairs become the
// event's ElementInfo, and a "trigger_source" or a "zr_clck" with
// "trigger_play" updates the page context records.
#include <cstddef>
#include <memory>

#include "compose/element_param_names.h"
#include "core/com_guard.h"
#include "core/tallyhawk.h"
#include "platform/bstr.h"
#include "platform/collate.h"
#include "platform/text.h"
#include "tracking/page_lookup.h"

namespace {

// A host whose iteration never reaches its end must not hang the UI thread.
constexpr size_t kMaxPairs = size_t{1} << 20;

using Field = std::u16string ElementInfo::*;

Field FieldOfKey(const std::string& key) {
  static const std::map<std::string, Field> fields = {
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
  };
  const auto found = fields.find(key);
  return found == fields.end() ? nullptr : found->second;
}

// Host texts may be null or invalid UTF-8; keep them as valid UTF-8.
std::string HostText(const char* text) {
  if (!text) return std::string();
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
}

struct IteratorRelease {
  void operator()(IIterator* iterator) const { iterator->Release(); }
};
using IteratorPtr = std::unique_ptr<IIterator, IteratorRelease>;

struct SplitPairs {
  ElementInfo info;
  ParamMap ownParams;
  ParamMap triggerParams;
};

SplitPairs ReadPairs(IIterable* params, bool hasTriggerSource) {
  SplitPairs out;
  if (!params) return out;
  IteratorPtr it(params->Begin());
  IteratorPtr end(params->End());
  if (!it || !end) return out;
  for (size_t count = 0; count < kMaxPairs && it->NotEqual(end.get()); ++count, it->Next()) {
    std::string key = HostText(it->Key());
    std::string value = HostText(it->Value());
    if (Field field = FieldOfKey(key)) {
      out.info.*field = platform::Utf8ToUtf16(value);
    } else if (const std::string* mapped = hasTriggerSource ? MapElementParamName(key) : nullptr) {
      out.triggerParams.emplace(*mapped, std::move(value));
    } else {
      out.ownParams.emplace(std::move(key), std::move(value));
    }
  }
  return out;
}

// Gives the last clicked and the creation element the pairs (and the "eid")
// of the element that triggered the event.
bool ApplyClickContext(ContextRecords& records, const ParamMap& pairs) {
  records.lastClickElement.paramMap = pairs;
  records.creationElement.paramMap = pairs;
  const auto eid = pairs.find("eid");
  if (eid == pairs.end()) return false;
  const std::u16string elementId = platform::Utf8ToUtf16(eid->second);
  records.lastClickElement.elementId = elementId;
  records.creationElement.elementId = elementId;
  return true;
}

void SetReferringPage(ContextRecords& records, const VisibleTreeNode* page) {
  if (!page) return;
  records.refPage = page->info();
  records.creationPage = page->info();
}

}  // namespace

HRESULT CTallyhawk::ReportElementEvent(BSTR eventName, IIterable* params) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  return core::GuardedCall([&] {
    const std::optional<std::u16string> name = platform::FromBstr(eventName);
    const bool hasTriggerSource = params && params->Contains("trigger_source");
    SplitPairs pairs = ReadPairs(params, hasTriggerSource);
    pairs.info.paramMap = std::move(pairs.ownParams);
    const ParamMap& ownParams = pairs.info.paramMap;

    ContextRecords& records = tracker.records();
    const VisibleTreeNode* page = FindPageNode(pairs.info, tracker.visibleSet());
    records.clickPage = page ? page->info() : records.lastEnteredPage;

    if (hasTriggerSource) {
      if (ApplyClickContext(records, pairs.triggerParams))
        SetReferringPage(records, FindH5PageNode(records.creationElement, tracker.h5Pages()));
      PostEvent(name, pairs.info);
      return S_OK;
    }
    PostEvent(name, pairs.info);
    if (name && platform::CollateEqual(*name, u"zr_clck") && ownParams.count("trigger_play")) {
      // Taken anew: changes after the post must count as a change of the records.
      ContextRecords& later = tracker.records();
      if (ApplyClickContext(later, ownParams))
        SetReferringPage(later, FindPageNode(later.creationElement, tracker.visibleSet()));
    }
    return S_OK;
  });
}
