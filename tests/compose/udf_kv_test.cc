// The three forms of "udf_kv" as exact text, driven through the catalogue so
// that each event name picks its form.
#include "compose/udf_kv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compose/event_composer.h"

namespace {

// Leaves the element id unset, so the result counts as a page only. The params are raw text in the
// form "a=1&b=2".
ElementInfo Page(std::u16string pageId, int32_t step, std::u16string params = u"") {
  ElementInfo page;
  page.pageId = std::move(pageId);
  page.pageStep = step;
  page.params = std::move(params);
  return page;
}

// Leaves the page id unset, which also lets tests use the result as a page without an id.
ElementInfo Element(std::u16string elementId, std::u16string params = u"") {
  ElementInfo element;
  element.elementId = std::move(elementId);
  element.params = std::move(params);
  return element;
}

class UdfKv : public testing::Test {
 protected:
  // Gives the event its own copy of the records, so changes a test makes to them afterwards show
  // only in the next call. The event itself is reused, and its earlier parameters are still there
  // on a second call.
  std::string Compose(const char16_t* name) {
    event.context = std::make_shared<const ContextSnapshot>(records);
    event.eventName = std::u16string(name);
    event.AddEventParams();
    // Uses find because operator[] would add an empty "udf_kv" and hide that none was composed.
    const auto found = event.eventParams.find("udf_kv");
    return found == event.eventParams.end() ? "<none>" : found->second;
  }

  EventComposer event;
  ContextSnapshot records;
};

TEST_F(UdfKv, PageFormLetsUserPgidReplaceThePageId) {
  event.subject = Page(u"home", 3, u"pgid=other&k=v");
  EXPECT_EQ(Compose(u"zr_pgin"), R"({"k":"v","pg_stp":"3","pgid":"other"})");
  // The user's pgid wins only inside "udf_kv". The separate page id parameter keeps the subject's
  // own id.
  EXPECT_EQ(event.eventParams["zr_pgid"], "home");
}

TEST_F(UdfKv, ElementFormKeepsItsOwnIdAndEmptyCurrentPage) {
  event.subject = Page(u"home", 3, u"eid=zzz&pos=1");
  event.subject.elementId = u"btn";
  // Here the subject's id beats the user's eid=zzz, the reverse of the page form. The current page
  // is an empty string when there is no click page, and the subject's own page id is not used for
  // it.
  EXPECT_EQ(Compose(u"zr_imp"), R"({"cur_pg":"","eid":"btn","pos":"1"})");
}

TEST_F(UdfKv, ElementWithoutIdTakesEidFromParams) {
  event.subject = Element(u"", u"eid=fromparams");
  EXPECT_EQ(Compose(u"zr_clck"), R"({"cur_pg":"","eid":"fromparams"})");
}

// The eid member is written even when nothing supplies it.
TEST_F(UdfKv, ElementWithoutIdOrParamsHasEmptyEid) {
  EXPECT_EQ(Compose(u"zr_imp"), R"({"cur_pg":"","eid":""})");
}

TEST_F(UdfKv, PositiveExposureDurationAddsLvtm) {
  event.subject = Element(u"e", u"lvtm=user");
  event.subject.exposureStayMs = 1500;
  // The measured stay beats the user's lvtm, and it also goes out as a parameter of its own.
  EXPECT_EQ(Compose(u"zr_imp_end"), R"({"cur_pg":"","eid":"e","lvtm":"1500"})");
  EXPECT_EQ(event.eventParams["zr_lvtm"], "1500");
}

TEST_F(UdfKv, ZeroOrNegativeDurationAddsNoLvtm) {
  for (int64_t ms : {0, -1}) {
    event.subject = Element(u"e");
    event.subject.exposureStayMs = ms;
    EXPECT_EQ(Compose(u"zr_imp_end"), R"({"cur_pg":"","eid":"e"})") << ms;
  }
}

TEST_F(UdfKv, NonEmptyParamMapMakesParamsIrrelevant) {
  event.subject = Element(u"e", u"a=1&b=2");
  event.subject.paramMap = {{"c", "3"}};
  // The pairs a=1 and b=2 vanish completely: a filled map replaces the params text and is not
  // merged with it.
  EXPECT_EQ(Compose(u"zr_imp"), R"({"c":"3","cur_pg":"","eid":"e"})");
}

TEST_F(UdfKv, VideoFormIsUserPairsAndCurrentPage) {
  event.subject.params = u"q=hd";
  EXPECT_EQ(Compose(u"zr_video_start"), R"({"cur_pg":"","q":"hd"})");
  // The second event sees the new click page because Compose takes a new snapshot, so cur_pg turns
  // from an empty string into an object.
  records.clickPage = Page(u"cp", 2);
  EXPECT_EQ(Compose(u"zr_video_end"), R"({"cur_pg":{"pg_stp":"2","pgid":"cp"},"q":"hd"})");
}

TEST_F(UdfKv, CurrentPageWithOnlyClickPage) {
  event.subject = Element(u"e");
  records.clickPage = Page(u"cp", 4, u"x=1&pgid=user");
  records.refPage.params = u"ignored=1";
  records.lastClickElement = Element(u"lc");
  // In a nested page the recorded id stays "cp" despite the user's pgid. The referring page has no
  // id, so both its params and the last clicked element are left out.
  EXPECT_EQ(Compose(u"zr_imp"), R"({"cur_pg":{"pg_stp":"4","pgid":"cp","x":"1"},"eid":"e"})");
}

// The two clicked elements share the name last_clck_ele but sit in different pages:
// creationElement under cre_pg and lastClickElement under ref_pg. Members come in byte order,
// which puts pg_stp before pgid because the underscore sorts before lowercase letters.
TEST_F(UdfKv, FullContextNestsReferringAndCreationPages) {
  event.subject = Element(u"e");
  records.clickPage = Page(u"cp", 4);
  records.refPage = Page(u"rp", 2, u"r=1");
  records.lastClickElement = Element(u"lc", u"m=2");
  records.creationPage = Page(u"crp", 1);
  records.creationElement = Element(u"ce");
  EXPECT_EQ(Compose(u"zr_clck"),
            R"({"cur_pg":{"cre_pg":{"last_clck_ele":{"eid":"ce"},"pg_stp":"1","pgid":"crp"},)"
            R"("pg_stp":"4","pgid":"cp",)"
            R"("ref_pg":{"last_clck_ele":{"eid":"lc","m":"2"},"pg_stp":"2","pgid":"rp","r":"1"}},)"
            R"("eid":"e"})");
}

// The page form has no cur_pg, so the context pages stand at the top level. The user's
// last_clck_ele is kept there, as the generated one belongs only inside those pages.
TEST_F(UdfKv, PageFormTopLevelContextAndMemberOrder) {
  event.subject = Page(u"p", 5, u"last_clck_ele=mine");
  records.refPage = Page(u"rp", 2);
  records.creationPage = Page(u"crp", 1);
  records.creationElement = Element(u"ce");
  EXPECT_EQ(Compose(u"zr_pgout"),
            R"({"cre_pg":{"last_clck_ele":{"eid":"ce"},"pg_stp":"1","pgid":"crp"},)"
            R"("last_clck_ele":"mine","pg_stp":"5","pgid":"p","ref_pg":{"pg_stp":"2","pgid":"rp"}})");
}

TEST_F(UdfKv, LastClickedElementReplacesUserPairOfThatName) {
  event.subject = Page(u"p", 1);
  records.refPage = Page(u"rp", 2, u"last_clck_ele=mine");
  EXPECT_EQ(Compose(u"zr_pgin"),
            R"({"pg_stp":"1","pgid":"p","ref_pg":{"last_clck_ele":"mine","pg_stp":"2","pgid":"rp"}})");
  // Until now no element was recorded and the user's text stood. Once there is one, its object
  // takes over the name.
  records.lastClickElement = Element(u"lc");
  EXPECT_EQ(Compose(u"zr_pgin"),
            R"({"pg_stp":"1","pgid":"p","ref_pg":{"last_clck_ele":{"eid":"lc"},"pg_stp":"2","pgid":"rp"}})");
}

TEST_F(UdfKv, ContextPagesWithoutIdAreLeftOut) {
  event.subject = Page(u"p", 1);
  // Built with Element and therefore without a page id. The whole page goes, and the last clicked
  // element that would sit inside it goes too.
  records.refPage = Element(u"lonely", u"a=1");
  records.lastClickElement = Element(u"lc");
  EXPECT_EQ(Compose(u"zr_pgin"), R"({"pg_stp":"1","pgid":"p"})");
}

TEST_F(UdfKv, TrailingAmpersandGivesTheEmptyNameMember) {
  // The text splits into a=1 and an empty piece, which becomes a member with empty name and value.
  // The negative step is written unchanged.
  event.subject = Page(u"p", -2, u"a=1&");
  EXPECT_EQ(Compose(u"zr_pgin"), R"({"":"","a":"1","pg_stp":"-2","pgid":"p"})");
}

// U+1F600 lies outside the 16-bit range and comes out as two escaped surrogates. The slash and the
// 0x7F byte are written as they are, while the tab and the 0x01 byte are escaped.
TEST_F(UdfKv, EscapesNonAsciiQuotesAndControls) {
  event.subject = Element(u"e\u4e2d", u"q=a\"b&c=\t\u0001/\u007f&s=\U0001F600");
  EXPECT_EQ(Compose(u"zr_imp"),
            "{\"c\":\"\\t\\u0001/\x7f\",\"cur_pg\":\"\",\"eid\":\"e\\u4e2d\",\"q\":\"a\\\"b\","
            "\"s\":\"\\ud83d\\ude00\"}");
}

TEST_F(UdfKv, InvalidHostBytesInParamMapCannotBreakTheJson) {
  event.subject = Element(u"e");
  // The byte 0xC3 announces a two-byte character, but a quote follows. Only the bad byte is
  // replaced, and the quote is kept and escaped, so it cannot end the string early.
  event.subject.paramMap = {{"k", "\xc3\"zz"}, {"\xff", "v"}};
  EXPECT_EQ(Compose(u"zr_imp"),
            R"({"cur_pg":"","eid":"e","k":"\ufffd\"zz","\ufffd":"v"})");
}

TEST_F(UdfKv, ReplacesAnEarlierUdfKv) {
  event.eventParams["udf_kv"] = "global";
  event.subject = Page(u"p", 1);
  EXPECT_EQ(Compose(u"zr_pgin"), R"({"pg_stp":"1","pgid":"p"})");
}

TEST(UdfKvContext, EventsSharingOrChangingTheirRecordsEachGetTheirOwn) {
  auto recordsOf = [](const char16_t* page) {
    ContextSnapshot records;
    records.clickPage = Page(page, 1);
    return std::make_shared<const ContextSnapshot>(records);
  };
  const auto first = recordsOf(u"a");
  const auto second = recordsOf(u"b");
  // The order a, a, b, a covers records shared by two events, a change of records and a return to
  // earlier ones. Text kept from a previous event with other records would show up here.
  for (const auto& [records, expected] :
       {std::pair{first, "a"}, std::pair{first, "a"}, std::pair{second, "b"}, std::pair{first, "a"}}) {
    EventComposer event;
    event.context = records;
    event.eventName = std::u16string(u"zr_video_start");
    event.AddEventParams();
    EXPECT_EQ(event.eventParams["udf_kv"],
              std::string(R"({"cur_pg":{"pg_stp":"1","pgid":")") + expected + R"("}})");
  }
}

TEST(UdfKvBuilders, NothingWithoutIds) {
  EXPECT_FALSE(compose::ElementJson(Page(u"p", 1)).has_value());
  EXPECT_FALSE(compose::PageJson(Element(u"e"), Element(u"e")).has_value());
  // Unlike the two builders above, this one returns an empty string and not an absent value.
  EXPECT_EQ(compose::CurrentPageJson(ContextSnapshot{}), Json::Value(""));
}

}  // namespace
