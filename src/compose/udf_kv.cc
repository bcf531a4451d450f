// The three forms of "udf_kv" (page, element, video) and the nested page and
// element objects they share. The objects made from the page context records
// are written once per shared snapshot of those records and spliced into the
// text of each event's object.
#include "compose/udf_kv.h"

#include <memory>
#include <string>

#include "compose/compact_json.h"
#include "compose/param_string.h"
#include "compose/spliced_json.h"
#include "platform/text.h"

namespace compose {
namespace {

Json::Value Text(std::u16string_view text) { return Json::Value(platform::Utf16ToUtf8(text)); }

Json::Value Decimal(int64_t number) { return Json::Value(std::to_string(number)); }

// "pgid" and "pg_stp" of a page, assigned after its pairs so they win.
template <class Object>
void AssignPageIdentity(Object& object, const ElementInfo& page) {
  object["pgid"] = Text(page.pageId);
  object["pg_stp"] = Decimal(page.pageStep);
}

template <class Object>
void AssignPairs(Object& object, const ElementInfo& info) {
  if (!info.paramMap.empty()) {
    for (const auto& [key, value] : info.paramMap) object[ValidUtf8(key)] = ValidUtf8(value);
    return;
  }
  ForEachParamPiece(info.params, [&object](std::u16string_view key, std::u16string_view value) {
    object[platform::Utf16ToUtf8(key)] = Text(value);
  });
}

void AssignIfPresent(Json::Value& object, const char* name, std::optional<Json::Value> member) {
  if (member) object[name] = std::move(*member);
}

std::optional<std::string> TextOf(const std::optional<Json::Value>& value) {
  if (!value) return std::nullopt;
  return ToCompactJson(*value);
}

const std::string* SplicedText(const std::optional<std::string>& text) { return text ? &*text : nullptr; }

}  // namespace

void AssignElementParams(Json::Value& object, const ElementInfo& info) { AssignPairs(object, info); }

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
  thread_local std::shared_ptr<const ContextSnapshot> cachedFor;
  thread_local ContextJson cached;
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

void EventComposer::AddPageUdfKv() {
  const compose::ContextJson& context = compose::ContextJsonOf(*this);
  compose::SplicedObject<2> udf({"cre_pg", "ref_pg"});
  compose::AssignPageIdentity(udf, subject);
  compose::AssignPairs(udf, subject);
  udf.Splice(0, compose::SplicedText(context.creationPage));
  udf.Splice(1, compose::SplicedText(context.refPage));
  eventParams.insert_or_assign("udf_kv", udf.ToCompactJson());
}

void EventComposer::AddElementUdfKv() {
  compose::SplicedObject<1> udf({"cur_pg"});
  udf["eid"] = compose::Text(subject.elementId);
  compose::AssignPairs(udf, subject);
  if (!subject.elementId.empty()) udf["eid"] = compose::Text(subject.elementId);
  if (subject.exposureStayMs > 0) udf["lvtm"] = compose::Decimal(subject.exposureStayMs);
  udf.Splice(0, &compose::ContextJsonOf(*this).currentPage);
  eventParams.insert_or_assign("udf_kv", udf.ToCompactJson());
}

void EventComposer::AddVideoUdfKv() {
  compose::SplicedObject<1> udf({"cur_pg"});
  compose::AssignPairs(udf, subject);
  udf.Splice(0, &compose::ContextJsonOf(*this).currentPage);
  eventParams.insert_or_assign("udf_kv", udf.ToCompactJson());
}
