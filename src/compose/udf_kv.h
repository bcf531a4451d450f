// The page context parameter "udf_kv": JSON objects built from the subject's
// user-defined pairs and the event's context records. Worker thread; reads
// only the event's own copies.
#ifndef TALLYHAWK_COMPOSE_UDF_KV_H
#define TALLYHAWK_COMPOSE_UDF_KV_H

#include <json/value.h>

#include <optional>
#include <string>

#include "compose/context_snapshot.h"
#include "compose/element_info.h"
#include "compose/event_composer.h"

namespace compose {

// Assigns every user-defined pair of `info` (its paramMap, else its parsed
// params) into `object`, replacing members of the same name. Host bytes in
// paramMap are repaired to valid UTF-8 first.
void AssignElementParams(Json::Value& object, const ElementInfo& info);

// Nothing when `element` has no element id; else its pairs, then "eid".
std::optional<Json::Value> ElementJson(const ElementInfo& element);

// Nothing when `page` has no page id; else its pairs, "pgid", "pg_stp" and,
// when ElementJson(lastClicked) is an object, "last_clck_ele".
std::optional<Json::Value> PageJson(const ElementInfo& page, const ElementInfo& lastClicked);

// The "cur_pg" member: the empty JSON string when clickPage has no page id;
// else clickPage's pairs, "pgid", "pg_stp", and "ref_pg" / "cre_pg" when
// the referring / creation page gives an object.
Json::Value CurrentPageJson(const ContextSnapshot& records);

// What the context records contribute to "udf_kv", as compact JSON text:
// "cur_pg", and the page objects of the referring and the creation page
// (absent when PageJson gives nothing).
struct ContextJson {
  std::string currentPage;
  std::optional<std::string> refPage;
  std::optional<std::string> creationPage;
};

// The context objects of the event's records. Worker thread; the result
// stays valid until the next call on the same thread.
const ContextJson& ContextJsonOf(const EventComposer& event);

}  // namespace compose

#endif
