// The last step of composition: the keys that belong to the event by its
// name, written over the common parameters. Worker thread; reads only the
// event's own copies.
#include "compose/event_composer.h"

#include <array>
#include <string>
#include <string_view>

#include "compose/param_slot.h"
#include "platform/text.h"

namespace {

// Picks a handler by the event's name from a fixed table and lets it write that event's keys into
// eventParams. AddEventParams is the entry point; the handlers write through PutText and
// PutDecimal, which take the key's place in the map from compose::Slot. Table handlers for pages,
// elements and videos also call the composer's matching udf_kv step, while a name outside the
// table gets a generic element handler.
void PutText(ParamMap& params, const char* key, const std::u16string& value) {
  platform::Utf16ToUtf8(value, compose::Slot(params, key));
}

void PutDecimal(ParamMap& params, const char* key, int64_t value) {
  compose::Slot(params, key) = std::to_string(value);
}

// Gives these names a row that adds no keys; without one they would fall through to
// AddOtherElementEvent and gain zr_eid and zr_pgid.
void AddNothing(EventComposer&) {}

void AddAppIn(EventComposer& event) {
  PutText(event.eventParams, "zr_window_name", event.subject.windowName);
}

void AddAppOut(EventComposer& event) {
  PutText(event.eventParams, "zr_window_name", event.subject.windowName);
  PutDecimal(event.eventParams, "zr_lvtm", event.subject.appStayMs);
}

void AddPageIdAndStep(EventComposer& event) {
  PutText(event.eventParams, "zr_pgid", event.subject.pageId);
  PutDecimal(event.eventParams, "zr_pgstp", event.subject.pageStep);
}

void AddPageIn(EventComposer& event) {
  AddPageIdAndStep(event);
  event.AddPageUdfKv();
}

// The source of zr_lvtm depends on the event: page stay here, app stay in AddAppOut, exposure stay
// in AddImpressionEnd.
void AddPageOut(EventComposer& event) {
  AddPageIdAndStep(event);
  PutDecimal(event.eventParams, "zr_lvtm", event.subject.pageStayMs);
  event.AddPageUdfKv();
}

void AddImpression(EventComposer& event) {
  PutText(event.eventParams, "zr_eid", event.subject.elementId);
  AddPageIdAndStep(event);
  event.AddElementUdfKv();
}

void AddImpressionEnd(EventComposer& event) {
  PutText(event.eventParams, "zr_eid", event.subject.elementId);
  PutDecimal(event.eventParams, "zr_lvtm", event.subject.exposureStayMs);
  AddPageIdAndStep(event);
  event.AddElementUdfKv();
}

// An element with a page id of its own reports the click context's page;
// one without reports its own (empty) page id and its own step.
void AddClick(EventComposer& event) {
  PutText(event.eventParams, "zr_eid", event.subject.elementId);
  // Id and step are read from the same record, so they belong together: a subject with page id
  // "home" and a clickPage of "list" at step 3 sends "list" and 3.
  const ElementInfo& page = event.subject.pageId.empty() ? event.subject : event.records().clickPage;
  PutText(event.eventParams, "zr_pgid", page.pageId);
  PutDecimal(event.eventParams, "zr_pgstp", page.pageStep);
  event.AddElementUdfKv();
}

void AddVideoStart(EventComposer& event) {
  ParamMap& params = event.eventParams;
  const ElementInfo& video = event.subject;
  PutText(params, "zr_video_contentid", video.videoContentId);
  PutText(params, "zr_start_type", video.startType);
  PutText(params, "zr_start_reason", video.startReason);
  PutText(params, "zr_content_type", video.contentType);
  PutText(params, "zr_video_length", video.videoLength);
  PutText(params, "zr_video_index", video.videoIndex);
  event.AddVideoUdfKv();
}

// Builds on the start event, so a key added there is sent with the end event too.
void AddVideoEnd(EventComposer& event) {
  AddVideoStart(event);
  PutText(event.eventParams, "zr_play_duration", event.subject.playDuration);
  PutText(event.eventParams, "zr_end_reason", event.subject.endReason);
}

// Unlike the impression and click handlers, this one sends no page step and makes no udf_kv call.
void AddOtherElementEvent(EventComposer& event) {
  PutText(event.eventParams, "zr_eid", event.subject.elementId);
  PutText(event.eventParams, "zr_pgid", event.subject.pageId);
}

struct CatalogueRow {
  std::u16string_view name;
  void (*add)(EventComposer&);
};

// Matched in this order by exact, case-sensitive equality of code units.
constexpr std::array<CatalogueRow, 12> kCatalogue = {{
    {u"zr_origin_vst", AddNothing},
    {u"zr_vst", AddNothing},
    {u"zr_act", AddNothing},
    {u"zr_appin", AddAppIn},
    {u"zr_appout", AddAppOut},
    {u"zr_pgin", AddPageIn},
    {u"zr_pgout", AddPageOut},
    {u"zr_imp", AddImpression},
    {u"zr_imp_end", AddImpressionEnd},
    {u"zr_clck", AddClick},
    {u"zr_video_start", AddVideoStart},
    {u"zr_video_end", AddVideoEnd},
}};

}  // namespace

void EventComposer::AddEventParams() {
  // A null eventName becomes an empty view, which equals no row, so it ends in the fallback.
  const std::u16string_view name = eventName ? std::u16string_view(*eventName) : std::u16string_view();
  for (const CatalogueRow& row : kCatalogue) {
    // The whole name must match, so "zr_imp_end" passes the "zr_imp" row and reaches its own.
    if (row.name == name) {
      row.add(*this);
      return;
    }
  }
  AddOtherElementEvent(*this);
}
