// The three forms of "udf_kv" (page, element, video) and the nested page and
// element objects they share. Rebuilt from scratch for every event.
#include "compose/udf_kv.h"

#include <string>

#include "compose/compact_json.h"
#include "compose/param_string.h"
#include "platform/text.h"

namespace compose {
namespace {

Json::Value Text(std::u16string_view text) { return Json::Value(platform::Utf16ToUtf8(text)); }

Json::Value Decimal(int64_t number) { return Json::Value(std::to_string(number)); }

// "pgid" and "pg_stp" of a page, assigned after its pairs so they win.
void AssignPageIdentity(Json::Value& object, const ElementInfo& page) {
  object["pgid"] = Text(page.pageId);
  object["pg_stp"] = Decimal(page.pageStep);
}

void AssignIfPresent(Json::Value& object, const char* name, std::optional<Json::Value> member) {
  if (member) object[name] = std::move(*member);
}

}  // namespace

void AssignElementParams(Json::Value& object, const ElementInfo& info) {
  if (!info.paramMap.empty()) {
    for (const auto& [key, value] : info.paramMap) object[ValidUtf8(key)] = ValidUtf8(value);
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

Json::Value CurrentPageJson(const EventComposer& event) {
  if (event.clickPage.pageId.empty()) return Json::Value("");
  Json::Value object(Json::objectValue);
  AssignElementParams(object, event.clickPage);
  AssignPageIdentity(object, event.clickPage);
  AssignIfPresent(object, "ref_pg", PageJson(event.refPage, event.lastClickElement));
  AssignIfPresent(object, "cre_pg", PageJson(event.creationPage, event.creationElement));
  return object;
}

}  // namespace compose

void EventComposer::AddPageUdfKv() {
  Json::Value udf(Json::objectValue);
  compose::AssignPageIdentity(udf, subject);
  compose::AssignElementParams(udf, subject);
  compose::AssignIfPresent(udf, "ref_pg", compose::PageJson(refPage, lastClickElement));
  compose::AssignIfPresent(udf, "cre_pg", compose::PageJson(creationPage, creationElement));
  eventParams.insert_or_assign("udf_kv", compose::ToCompactJson(udf));
}

void EventComposer::AddElementUdfKv() {
  Json::Value udf(Json::objectValue);
  udf["eid"] = compose::Text(subject.elementId);
  compose::AssignElementParams(udf, subject);
  if (!subject.elementId.empty()) udf["eid"] = compose::Text(subject.elementId);
  if (subject.exposureStayMs > 0) udf["lvtm"] = compose::Decimal(subject.exposureStayMs);
  udf["cur_pg"] = compose::CurrentPageJson(*this);
  eventParams.insert_or_assign("udf_kv", compose::ToCompactJson(udf));
}

void EventComposer::AddVideoUdfKv() {
  Json::Value udf(Json::objectValue);
  compose::AssignElementParams(udf, subject);
  udf["cur_pg"] = compose::CurrentPageJson(*this);
  eventParams.insert_or_assign("udf_kv", compose::ToCompactJson(udf));
}
