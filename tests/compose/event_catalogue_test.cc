// The event keys by name: one row of the catalogue per event, exact
// case-sensitive dispatch, the click rule and replacement of common keys.
#include <gtest/gtest.h>

#include <memory>

#include <optional>
#include <ostream>
#include <string>

#include "compose/event_composer.h"
#include "platform/text.h"

namespace {

// A subject with every field the catalogue reads set to a distinct value.
ElementInfo FullSubject() {
  // The three stay times differ so that `zr_lvtm` shows which one an event took: -5 for leaving
  // the app, 7 for leaving a page, 0 for the end of an exposure. The zero must still be written as
  // `0`.
  ElementInfo s;
  s.elementId = u"e";
  s.pageId = u"p";
  s.windowName = u"w\u4e2d";
  s.videoContentId = u"vc";
  s.startType = u"st";
  s.startReason = u"sr";
  s.contentType = u"ct";
  s.videoLength = u"vl";
  s.videoIndex = u"vi";
  s.playDuration = u"pd";
  s.endReason = u"er";
  s.appStayMs = -5;
  s.pageStayMs = 7;
  s.exposureStayMs = 0;
  s.pageStep = 3;
  return s;
}

// The keys that the start and end of a video share; the end row adds two more through With.
const ParamMap kVideoStart = {{"zr_video_contentid", "vc"}, {"zr_start_type", "st"},
                              {"zr_start_reason", "sr"},    {"zr_content_type", "ct"},
                              {"zr_video_length", "vl"},    {"zr_video_index", "vi"}};

// `base` is a copy, so the shared constant passed in stays unchanged. On a shared key the value
// from `more` wins.
ParamMap With(ParamMap base, const ParamMap& more) {
  for (const auto& [key, value] : more) base.insert_or_assign(key, value);
  return base;
}

// Three shapes of the nested text: page events carry the subject's own page, element events the
// click page under `cur_pg` plus the element id, and video events the click page alone.
const char kPageUdf[] = R"({"pg_stp":"3","pgid":"p"})";
const char kElementUdf[] = R"({"cur_pg":{"pg_stp":"9","pgid":"cp"},"eid":"e"})";
const char kVideoUdf[] = R"({"cur_pg":{"pg_stp":"9","pgid":"cp"}})";

// An absent name and an empty one are separate cases, and a `udf` of nullopt means the key must be
// missing, not empty.
struct CatalogueCase {
  std::optional<std::u16string> name;
  ParamMap keys;  // everything but "udf_kv"
  std::optional<std::string> udf;
};

// Quotes go only around a name that is present, so an empty name prints as `""` and stays distinct
// from an absent one.
void PrintTo(const CatalogueCase& c, std::ostream* os) {
  *os << (c.name ? '"' + platform::Utf16ToUtf8(*c.name) + '"' : std::string("absent name"));
}

// What an event outside the catalogue gets: the element and page ids, with no page step and no
// `udf_kv`.
const ParamMap kOtherName = {{"zr_eid", "e"}, {"zr_pgid", "p"}};

class Catalogue : public testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogue, WritesTheRowsKeysOnly) {
  EventComposer event;
  event.eventName = GetParam().name;
  event.subject = FullSubject();
  ContextSnapshot records;
  // The click page differs from the subject's page `p` and step 3, so every expected id and step
  // shows which of the two it came from.
  records.clickPage.pageId = u"cp";
  records.clickPage.pageStep = 9;
  event.context = std::make_shared<const ContextSnapshot>(records);
  event.AddEventParams();
  std::optional<std::string> udf;
  // Taken out of the map so that the remaining keys can be compared as a whole, where one key too
  // many also fails. The value is copied before the erase, which invalidates the iterator.
  if (auto found = event.eventParams.find("udf_kv"); found != event.eventParams.end()) {
    udf = found->second;
    event.eventParams.erase(found);
  }
  EXPECT_EQ(event.eventParams, GetParam().keys);
  EXPECT_EQ(udf, GetParam().udf);
}

// `zr_clck` writes the click page's id and step, cp and 9, where `zr_imp` keeps the subject's p
// and 3 with the same nested text. The names after the video rows are near misses in case, spaces
// or a trailing NUL, the last with an explicit length of 8 to keep the NUL, and all get the
// fallback keys.
INSTANTIATE_TEST_SUITE_P(
    Names, Catalogue,
    testing::Values(
        CatalogueCase{u"zr_origin_vst", {}, std::nullopt},
        CatalogueCase{u"zr_vst", {}, std::nullopt},
        CatalogueCase{u"zr_act", {}, std::nullopt},
        CatalogueCase{u"zr_appin", {{"zr_window_name", "w\xe4\xb8\xad"}}, std::nullopt},
        CatalogueCase{u"zr_appout", {{"zr_window_name", "w\xe4\xb8\xad"}, {"zr_lvtm", "-5"}}, std::nullopt},
        CatalogueCase{u"zr_pgin", {{"zr_pgid", "p"}, {"zr_pgstp", "3"}}, kPageUdf},
        CatalogueCase{u"zr_pgout", {{"zr_pgid", "p"}, {"zr_pgstp", "3"}, {"zr_lvtm", "7"}}, kPageUdf},
        CatalogueCase{u"zr_imp", {{"zr_eid", "e"}, {"zr_pgid", "p"}, {"zr_pgstp", "3"}}, kElementUdf},
        CatalogueCase{u"zr_imp_end",
                      {{"zr_eid", "e"}, {"zr_lvtm", "0"}, {"zr_pgid", "p"}, {"zr_pgstp", "3"}},
                      kElementUdf},
        CatalogueCase{u"zr_clck", {{"zr_eid", "e"}, {"zr_pgid", "cp"}, {"zr_pgstp", "9"}}, kElementUdf},
        CatalogueCase{u"zr_video_start", kVideoStart, kVideoUdf},
        CatalogueCase{u"zr_video_end",
                      With(kVideoStart, {{"zr_play_duration", "pd"}, {"zr_end_reason", "er"}}),
                      kVideoUdf},
        CatalogueCase{u"ZR_PGIN", kOtherName, std::nullopt},
        CatalogueCase{u"zr_pgin ", kOtherName, std::nullopt},
        CatalogueCase{u" zr_pgin", kOtherName, std::nullopt},
        CatalogueCase{std::u16string(u"zr_pgin\0", 8), kOtherName, std::nullopt},
        CatalogueCase{u"zr_play", kOtherName, std::nullopt},
        CatalogueCase{u"", kOtherName, std::nullopt},
        CatalogueCase{std::nullopt, kOtherName, std::nullopt}));

TEST(CatalogueEdges, EmptyNameAndEmptySubjectGiveEmptyIds) {
  EventComposer event;
  // Neither a subject nor a context is set here, so the fallback row must do without both and
  // still write its two keys.
  event.eventName = std::u16string();
  event.AddEventParams();
  EXPECT_EQ(event.eventParams, (ParamMap{{"zr_eid", ""}, {"zr_pgid", ""}}));
}

TEST(CatalogueEdges, GlobalPageIdReplacedOnlyWhereTheEventWritesIt) {
  // `std::pair` deduces pointers from the literals, so names of different lengths give elements of
  // one type, as the braced list requires.
  for (const auto& [name, expected] : {std::pair{u"zr_pgin", "p"}, std::pair{u"zr_vst", "global"},
                                       std::pair{u"zr_appout", "global"}, std::pair{u"other", "p"}}) {
    EventComposer event;
    // Has to come before AddEventParams, which overwrites keys already present. `zr_vst` and
    // `zr_appout` do not write a page id, so the global one stays, while the unknown name `other`
    // replaces it through the fallback keys.
    event.AddCustomParams({{u"zr_pgid", u"global"}});
    event.eventName = std::u16string(name);
    event.subject = FullSubject();
    event.AddEventParams();
    EXPECT_EQ(event.eventParams["zr_pgid"], expected);
  }
}

// The subject's page and step go in; `pgid` and `pgstp` are the texts expected in the event.
struct ClickCase {
  const char* what;
  std::u16string subjectPage;
  int32_t subjectStep;
  std::string pgid;
  std::string pgstp;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.what; }

class ClickRule : public testing::TestWithParam<ClickCase> {};

TEST_P(ClickRule, PicksThePageSource) {
  EventComposer event;
  event.eventName = u"zr_clck";
  event.subject.elementId = u"btn";
  event.subject.pageId = GetParam().subjectPage;
  event.subject.pageStep = GetParam().subjectStep;
  ContextSnapshot records;
  // Set in both cases, so the case without a subject page id shows that the click page is passed
  // over even though it is available.
  records.clickPage.pageId = u"P2";
  records.clickPage.pageStep = 7;
  event.context = std::make_shared<const ContextSnapshot>(records);
  event.AddEventParams();
  EXPECT_EQ(event.eventParams["zr_pgid"], GetParam().pgid);
  EXPECT_EQ(event.eventParams["zr_pgstp"], GetParam().pgstp);
  EXPECT_EQ(event.eventParams["zr_eid"], "btn");
}

// Id and step always come from the same page. With the subject on P1, step 1, both are replaced by
// P2 and 7; with an empty subject id both stay the subject's, an empty id and -4, and are never
// mixed.
INSTANTIATE_TEST_SUITE_P(Pages, ClickRule,
                         testing::Values(ClickCase{"own page id takes click page", u"P1", 1, "P2", "7"},
                                         ClickCase{"no page id keeps own step", u"", -4, "", "-4"}));

}  // namespace
