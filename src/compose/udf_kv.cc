// The three forms of "udf_kv" (page, element, video) and the nested page and
// element objects they share. The objects made from the page context records
// are written once per shared snapshot of those records; each event's own
// object is streamed member by member with their text spliced in.
#include "compose/udf_kv.h"

#include <memory>
#include <string>

#include "compose/compact_json.h"
#include "compose/object_text.h"
#include "compose/param_slot.h"
#include "compose/param_string.h"
#include "platform/per_thread.h"
#include "platform/text.h"

namespace compose {
namespace {

Json::Value Text(std::u16string_view text) { return Json::Value(platform::Utf16ToUtf8(text)); }

Json::Value Decimal(int64_t number) { return Json::Value(std::to_string(number)); }

// "pgid" and "pg_stp" of a page.
void AssignPageIdentity(Json::Value& object, const ElementInfo& page) {
  object["pgid"] = Text(page.pageId);
  object["pg_stp"] = Decimal(page.pageStep);
}

void AssignPageIdentity(ObjectText& object, const ElementInfo& page) {
  object.String("pgid", object.Keep(platform::Utf16ToUtf8(page.pageId)));
  object.String("pg_stp", object.Keep(std::to_string(page.pageStep)));
}

// The packed pairs are valid UTF-8 already; params pieces become so.
void AssignPairs(ObjectText& object, const ElementInfo& info) {
  if (!info.paramMap.empty()) {
    object.Pairs(info.paramMap);
    return;
  }
  ForEachParamPiece(info.params, [&object](std::u16string_view key, std::u16string_view value) {
    object.String(object.Keep(platform::Utf16ToUtf8(key)), object.Keep(platform::Utf16ToUtf8(value)));
  });
}

void AssignIfPresent(Json::Value& object, const char* name, std::optional<Json::Value> member) {
  if (member) object[name] = std::move(*member);
}

std::optional<std::string> TextOf(const std::optional<Json::Value>& value) {
  if (!value) return std::nullopt;
  return ToCompactJson(*value);
}

void SpliceIfPresent(ObjectText& object, std::string_view name, const std::optional<std::string>& text) {
  if (text) object.Raw(name, *text);
}

}  // namespace

void AssignElementParams(Json::Value& object, const ElementInfo& info) {
  if (!info.paramMap.empty()) {
    for (const auto& [key, value] : info.paramMap.Sorted()) object[std::string(key)] = std::string(value);
    return;
  }
  ForEachParamPiece(info.params, [&object](std::u16string_view key, std::u16string_view value) {
    object[platform::Utf16ToUtf8(key)] = Text(value);
  });
}

std::optional<Json::Value> ElementJson(const ElementInfo& element) {
  if (element.elementId.empty()) return std::nullopt;
  Json::Value object(Json::objectValue);
  AssignElementParams(object, element);
  object["eid"] = Text(element.elementId);
  return object;
}

std::optional<Json::Value> PageJson(const ElementInfo& page, const ElementInfo& lastClicked) {
  if (page.pageId.empty()) return std::nullopt;
  Json::Value object(Json::objectValue);
  AssignElementParams(object, page);
  AssignPageIdentity(object, page);
  AssignIfPresent(object, "last_clck_ele", ElementJson(lastClicked));
  return object;
}

Json::Value CurrentPageJson(const ContextSnapshot& records) {
  if (records.clickPage.pageId.empty()) return Json::Value("");
  Json::Value object(Json::objectValue);
  AssignElementParams(object, records.clickPage);
  AssignPageIdentity(object, records.clickPage);
  AssignIfPresent(object, "ref_pg", PageJson(records.refPage, records.lastClickElement));
  AssignIfPresent(object, "cre_pg", PageJson(records.creationPage, records.creationElement));
  return object;
}

const ContextJson& ContextJsonOf(const EventComposer& event) {
  // Events posted while the records did not change share one snapshot, so
  // its objects are written once per snapshot rather than once per event.
  // The cache holds the snapshot, so its address cannot be reused meanwhile.
  struct Cache {
    std::shared_ptr<const ContextSnapshot> cachedFor;
    ContextJson cached;
  };
  Cache& cache = platform::PerThread<Cache>();
  std::shared_ptr<const ContextSnapshot>& cachedFor = cache.cachedFor;
  ContextJson& cached = cache.cached;
  if (!event.context || event.context != cachedFor) {
    const ContextSnapshot& records = event.records();
    cached = ContextJson{ToCompactJson(CurrentPageJson(records)),
                         TextOf(PageJson(records.refPage, records.lastClickElement)),
                         TextOf(PageJson(records.creationPage, records.creationElement))};
    cachedFor = event.context;
  }
  return cached;
}

}  // namespace compose

const ContextSnapshot& EventComposer::records() const {
  static const ContextSnapshot none;
  return context ? *context : none;
}

// Each form sets its members in the order a Json::Value was once assigned
// them, so that the same members win: the subject's pairs override its page
// identity, and its element id overrides an "eid" among its pairs.
void EventComposer::AddPageUdfKv() {
  const compose::ContextJson& context = compose::ContextJsonOf(*this);
  compose::ObjectText& udf = compose::ObjectText::ForThread();
  compose::AssignPageIdentity(udf, subject);
  compose::AssignPairs(udf, subject);
  compose::SpliceIfPresent(udf, "cre_pg", context.creationPage);
  compose::SpliceIfPresent(udf, "ref_pg", context.refPage);
  udf.Text(compose::Slot(eventParams, "udf_kv"));
}

void EventComposer::AddElementUdfKv() {
  compose::ObjectText& udf = compose::ObjectText::ForThread();
  const std::string_view elementId = udf.Keep(platform::Utf16ToUtf8(subject.elementId));
  udf.String("eid", elementId);
  compose::AssignPairs(udf, subject);
  if (!elementId.empty()) udf.String("eid", elementId);
  if (subject.exposureStayMs > 0) udf.String("lvtm", udf.Keep(std::to_string(subject.exposureStayMs)));
  udf.Raw("cur_pg", compose::ContextJsonOf(*this).currentPage);
  udf.Text(compose::Slot(eventParams, "udf_kv"));
}

void EventComposer::AddVideoUdfKv() {
  compose::ObjectText& udf = compose::ObjectText::ForThread();
  compose::AssignPairs(udf, subject);
  udf.Raw("cur_pg", compose::ContextJsonOf(*this).currentPage);
  udf.Text(compose::Slot(eventParams, "udf_kv"));
}
