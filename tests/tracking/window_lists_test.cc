// Window-list membership: the ";name;" rule over lists with and without
// outer separators, and how the provider is asked.
#include <gtest/gtest.h>

#include <string>

#include "fakehost/fake_providers.h"
#include "tracking/window_lists.h"

namespace {

// A name is listed when ";name;" occurs in the list, compared with case. In "main;mid;player" only
// ";mid;" occurs, so the outer two names fail. "mai" and "ain" fail because a separator is missing
// on one side.
TEST(WindowLists, NameMatchesOnlyBetweenSeparators) {
  struct Row {
    std::u16string list;
    std::u16string name;
    bool listed;
  };
  const Row rows[] = {
      {u";main;player;", u"main", true},
      {u";main;player;", u"player", true},
      {u";main;player;", u"mai", false},
      {u";main;player;", u"ain", false},
      {u";main;player;", u"Main", false},
      {u";main;player;", u"other", false},
      // Without outer separators the first and last names never match.
      {u"main;player", u"main", false},
      {u"main;player", u"player", false},
      {u"main;mid;player", u"mid", true},
      {u"a;b;", u"a", false},
      {u"a;b;", u"b", true},
      {u";a;b", u"a", true},
      {u";a;b", u"b", false},
      {u"", u"main", false},
      {u";", u"main", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(window_lists::ListNames(row.list, row.name), row.listed)
        << std::string(row.list.begin(), row.list.end()) << " / "
        << std::string(row.name.begin(), row.name.end());
  }
}

// A null provider gives false with nothing to ask. A provider without a list is asked once and
// also gives false, so an absent list is not an error.
TEST(WindowLists, NullProviderOrAbsentListNamesNothing) {
  EXPECT_FALSE(window_lists::ProviderListsName(nullptr, u"main"));
  fakehost::FakeStringProvider absent;
  EXPECT_FALSE(window_lists::ProviderListsName(&absent, u"main"));
  EXPECT_EQ(absent.Calls(), 1);
}

// No answer is kept between tests: after Set, "main" is no longer listed and "player" is. Three
// tests make three calls, so a cached list would fail here.
TEST(WindowLists, ProviderIsAskedAnewAtEveryTest) {
  fakehost::FakeStringProvider provider(std::string(";main;"));
  EXPECT_TRUE(window_lists::ProviderListsName(&provider, u"main"));
  provider.Set(std::string(";player;"));
  EXPECT_FALSE(window_lists::ProviderListsName(&provider, u"main"));
  EXPECT_TRUE(window_lists::ProviderListsName(&provider, u"player"));
  EXPECT_EQ(provider.Calls(), 3);
}

}  // namespace
