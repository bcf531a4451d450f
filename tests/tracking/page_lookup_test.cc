// Finding an element's page by its "pgid" parameter: among visible objects
// by their current page id, among entered H5 pages, and the two tests on
// parameters.
#include "tracking/page_lookup.h"

#include <gtest/gtest.h>

#include "tracking/element_pool.h"
#include "tracker_fixture.h"
#include "tracking/element_snapshot.h"

namespace trackingtest {
namespace {

ElementInfo WithParams(const char16_t* params) {
  ElementInfo info;
  info.params = params;
  return info;
}

// A set entry for `element`, keyed by its identity, with a stale snapshot;
// the node and its reference belong to `tree`.
void Enter(VisibleTree& tree, VisibleSet& set, IHostElement& element) {
  element.AddRef();
  VisibleTreeNode& node = tree.Append(&element, HostIdentity(&element), kNoNode);
  node.pageId = tree.StoreText(u"stale");
  set.Put(&node);
}

class FindPageNodeTest : public ::testing::Test {
 protected:
  FindPageNodeTest() {
    for (auto* page : {&a, &b, &c}) *page = FakeElement::Make("page");
    a->WithPageId("p1");
    b->WithPageId("p1");
    c->WithPageId("p2");
    for (auto* page : {&a, &b, &c}) Enter(tree, set, **page);
  }

  ComPtr<FakeElement> a, b, c;
  VisibleTree tree;
  VisibleSet set;
};

TEST_F(FindPageNodeTest, LowerIdentityWinsAmongPagesWithTheNamedId) {
  const auto found = FindPageNode(WithParams(u"x=1&pgid=p1"), set);
  ASSERT_NE(found, nullptr);
  const uintptr_t lower = std::min(HostIdentity(a.get()), HostIdentity(b.get()));
  EXPECT_EQ(found->identity, lower);
  EXPECT_EQ(found, set.Find(lower));
}

TEST_F(FindPageNodeTest, ComparesTheHostsCurrentPageIdNotTheSnapshot) {
  EXPECT_EQ(FindPageNode(WithParams(u"pgid=stale"), set), nullptr);
  c->WithPageId("renamed");
  const auto found = FindPageNode(WithParams(u"pgid=renamed"), set);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->element, c.get());
}

TEST_F(FindPageNodeTest, ReadsOnlyPageIdsWhileSearching) {
  FindPageNode(WithParams(u"pgid=p2"), set);
  for (auto* page : {&a, &b, &c}) {
    EXPECT_EQ((*page)->Calls("GetElementId"), 0);
    EXPECT_EQ((*page)->Calls("GetParams"), 0);
  }
}

TEST_F(FindPageNodeTest, NoPageWithoutAUsablePgid) {
  for (const char16_t* params : {u"", u"pgid=", u"page=p1", u"pgid=P1", u"pgid=p3"})
    EXPECT_EQ(FindPageNode(WithParams(params), set), nullptr) << U8(params);
}

TEST_F(FindPageNodeTest, ParameterMapTakesThePlaceOfTheString) {
  ElementInfo info = WithParams(u"pgid=p1");
  info.paramMap = {{"pgid", "p2"}};
  const auto found = FindPageNode(info, set);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->element, c.get());
}

TEST_F(FindPageNodeTest, MapPgidMatchesTheHostsUnitsExactly) {
  // "\u0161" is U+0161: its low byte is 'a', so a comparison of bytes
  // instead of units would take it for "pa".
  c->WithPageId("p\u0161");
  b->WithPageId("p1\u00E9");
  ElementInfo info;
  for (const char* pgid : {"pa", "p", "p\u0161x", "p1\u00E8"}) {
    info.paramMap = {{"pgid", pgid}};
    EXPECT_EQ(FindPageNode(info, set), nullptr) << pgid;
  }
  info.paramMap = {{"pgid", "p\u0161"}};
  ASSERT_NE(FindPageNode(info, set), nullptr);
  EXPECT_EQ(FindPageNode(info, set)->element, c.get());
  info.paramMap = {{"pgid", "p1\u00E9"}};
  ASSERT_NE(FindPageNode(info, set), nullptr);
  EXPECT_EQ(FindPageNode(info, set)->element, b.get());
  info.paramMap = {{"pgid", "p1"}};
  ASSERT_NE(FindPageNode(info, set), nullptr);
  EXPECT_EQ(FindPageNode(info, set)->element, a.get());
}

// Repeats, a prefix of the page found last and a value with a surrogate
// among the lookups; the index is asked by record and, with the parameter
// string in a node's snapshot, by node.
TEST_F(FindPageNodeTest, OneIndexReadsEachPageIdOnceAndFindsWhatSingleLookupsFind) {
  const std::vector<const char16_t*> lookups = {
      u"pgid=p2",   u"pgid=p2", u"pgid=p1", u"pgid=p", u"pgid=p1x", u"pgid=p1",
      u"pgid=none", u"pgid=p1", u"pgid=p2", u"pgid=none", u"pgid=p\xd83d\xde00", u"pgid="};
  for (const bool byNode : {false, true}) {
    SCOPED_TRACE(byNode ? "by node" : "by record");
    std::vector<int> readBefore;
    for (auto* page : {&a, &b, &c}) readBefore.push_back((*page)->Calls("GetPageId"));
    PageIndex index(set, PageIndex::Source::kHost);
    VisibleTree nodes;
    std::vector<const VisibleTreeNode*> found;
    for (const char16_t* params : lookups) {
      if (!byNode) {
        found.push_back(index.Find(WithParams(params)));
        continue;
      }
      VisibleTreeNode& node = nodes.Append(nullptr, 0, kNoNode);
      node.params = nodes.StoreText(params);
      found.push_back(index.Find(node));
    }
    size_t at = 0;
    for (auto* page : {&a, &b, &c}) EXPECT_EQ((*page)->Calls("GetPageId"), readBefore[at++] + 1);
    for (size_t i = 0; i < lookups.size(); ++i)
      EXPECT_EQ(found[i], FindPageNode(WithParams(lookups[i]), set)) << U8(lookups[i]);
  }
}

// Over the set a scan has just built, the index takes the page ids from
// that scan's snapshots (here all "stale") and asks the host nothing.
TEST_F(FindPageNodeTest, AnIndexOverTheSetJustBuiltReadsThisScansSnapshots) {
  std::vector<int> readBefore;
  for (auto* page : {&a, &b, &c}) readBefore.push_back((*page)->Calls("GetPageId"));
  PageIndex index(set, PageIndex::Source::kThisScan);
  EXPECT_EQ(index.Find(WithParams(u"pgid=p1")), nullptr);
  const VisibleTreeNode* found = index.Find(WithParams(u"pgid=stale"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, set[0].node);
  size_t at = 0;
  for (auto* page : {&a, &b, &c}) EXPECT_EQ((*page)->Calls("GetPageId"), readBefore[at++]);
}

// Both lookups, the index and the single one, over a host that empties the
// set and releases its objects from inside the first page id read.
TEST(PageIndexTest, SurvivesAHostCallbackEmptyingTheSetMidWalk) {
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "FindPageNode" : "PageIndex");
    ElementPool pool;
    VisibleSet set;
    {
      VisibleTree tree;
      for (int i = 0; i < 3; ++i) {
        FakeElement& page = pool.Add();
        page.WithPageId("p");
        Enter(tree, set, page);
        page.OnCall([&set, &tree](const std::string& getter) {
          if (getter != "GetPageId") return;
          set.Clear();
          tree.Clear();
        });
      }
      PageIndex index(set, PageIndex::Source::kHost);
      const ElementInfo element = WithParams(u"pgid=q");
      EXPECT_EQ(single ? FindPageNode(element, set) : index.Find(element), nullptr);
    }
    EXPECT_TRUE(pool.Balanced());
  }
}

TEST(FindH5PageNodeTest, LooksThePgidUpAmongEnteredPages) {
  ComPtr<FakeElement> web = FakeElement::Make("web");
  {
    H5PageMap pages;
    VisibleTreeNode page;
    page.element = web.get();
    ElementInfo record;
    record.pageId = u"web";
    page.SetInfo(record);
    pages.Put(u"web", page);
    EXPECT_EQ(web->RefCount(), 2u);
    const VisibleTreeNode* found = FindH5PageNode(WithParams(u"pgid=web"), pages);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, pages.Find(u"web"));
    EXPECT_EQ(found->element, web.get());
    EXPECT_EQ(U8(found->info().pageId), "web");
    EXPECT_EQ(FindH5PageNode(WithParams(u"pgid=other"), pages), nullptr);
    EXPECT_EQ(FindH5PageNode(WithParams(u""), pages), nullptr);
    pages.Put(u"web", page);
    EXPECT_EQ(web->RefCount(), 2u);
  }
  EXPECT_EQ(web->RefCount(), 1u);
}

TEST(PageIdMatchesTest, ComparesThePgidExactly) {
  struct Case {
    const char16_t* params;
    const char16_t* pageId;
    bool matches;
  };
  const Case cases[] = {
      {u"pgid=home", u"home", true},   {u"pgid=home", u"Home", false},
      {u"pgid=", u"", false},          {u"a=1", u"home", false},
      {u"", u"", false},               {u"pgid=home&pgid=next", u"next", true},
      {u"pgid=\u4e2d", u"\u4e2d", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageIdMatches(WithParams(c.params), c.pageId), c.matches) << U8(c.params);
}

// The "pgid" piece is found by its position among the "&"s, so they are
// placed at every offset; a lone surrogate goes the general way (it reads
// as U+FFFD, as it did through UTF-8).
TEST(PageIdMatchesTest, FindsTheLastPgidPieceWhereverTheSeparatorsFall) {
  for (size_t filler = 0; filler < 10; ++filler) {
    const std::u16string pad = u"k=" + std::u16string(filler, u'v');
    const std::u16string params = pad + u"&pgid=first&" + pad + u"&pgid=home&" + pad;
    EXPECT_TRUE(PageIdMatches(WithParams(params.c_str()), u"home")) << U8(params.c_str());
    EXPECT_FALSE(PageIdMatches(WithParams(params.c_str()), u"first")) << U8(params.c_str());
    const std::u16string last = pad + u"&" + pad + u"&pgid=end";
    EXPECT_TRUE(PageIdMatches(WithParams(last.c_str()), u"end")) << U8(last.c_str());
  }
  struct Case {
    std::u16string params;
    std::u16string pageId;
    bool matches;
  };
  const Case cases[] = {
      {u"xpgid=home", u"home", false},   {u"pgidx=home", u"home", false},
      {u"pgid", u"", false},             {u"a=1&&pgid=home&", u"home", true},
      {u"pgid==x", u"=x", true},         {u"pgid=home&pgid=", u"home", false},
      {std::u16string(u"pgid=a") + char16_t(0xD800), std::u16string(u"a") + char16_t(0xFFFD), true},
      {std::u16string(u"pgid=a") + char16_t(0xD800), std::u16string(u"a") + char16_t(0xD800), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageIdMatches(WithParams(c.params.c_str()), c.pageId), c.matches)
        << U8(c.params.c_str());
}

// A lone surrogate anywhere in a long value reads as U+FFFD; the units
// just outside the surrogate range are taken as they stand.
TEST(PageIdMatchesTest, LongValuesAreCheckedForSurrogatesAtEveryOffset) {
  for (size_t at = 0; at < 20; ++at) {
    for (const char16_t unit : {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF)}) {
      std::u16string value(20, u'p');
      value[at] = unit;
      std::u16string read = value;
      read[at] = char16_t(0xFFFD);
      const std::u16string params = u"pgid=" + value + u"&k=v";
      EXPECT_TRUE(PageIdMatches(WithParams(params.c_str()), read)) << at;
      EXPECT_FALSE(PageIdMatches(WithParams(params.c_str()), value)) << at;
    }
    for (const char16_t unit : {char16_t(0xD7FF), char16_t(0xE000)}) {
      std::u16string value(20, u'p');
      value[at] = unit;
      const std::u16string params = u"pgid=" + value;
      EXPECT_TRUE(PageIdMatches(WithParams(params.c_str()), value)) << at;
    }
  }
}

TEST(IsH5PageTest, NeedsExactlyOneInTheParameterString) {
  struct Case {
    const char16_t* params;
    bool h5;
  };
  const Case cases[] = {{u"is_h5_page=1", true},   {u"a=2&is_h5_page=1", true},
                        {u"is_h5_page=10", false}, {u"is_h5_page= 1", false},
                        {u"is_h5_page", false},    {u"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsH5Page(WithParams(c.params)), c.h5) << U8(c.params);

  ElementInfo mapOnly;
  mapOnly.paramMap = {{"is_h5_page", "1"}};
  EXPECT_FALSE(IsH5Page(mapOnly));
}

}  // namespace
}  // namespace trackingtest
