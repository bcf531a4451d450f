// Packed pairs: what the host gave, once, repaired; the first pair of a key
// is the one every reader sees; copies share one block.
#include "compose/packed_pairs.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compose/compact_json.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Given(const PackedPairs& packed) {
  Pairs pairs;
  for (const auto& [key, value] : packed) pairs.emplace_back(key, value);
  return pairs;
}

Pairs Sorted(const PackedPairs& packed) {
  Pairs pairs;
  for (const auto& [key, value] : packed.Sorted()) pairs.emplace_back(key, value);
  return pairs;
}

TEST(PackedPairs, KeepsTheHostsOrderAndSortsWithTheFirstOfEachKey) {
  const PackedPairs packed = {{"pos", "1"}, {"b", "2"}, {"pos", "3"}, {"", "e"}, {"a", "4"}};
  EXPECT_EQ(Given(packed), (Pairs{{"pos", "1"}, {"b", "2"}, {"pos", "3"}, {"", "e"}, {"a", "4"}}));
  EXPECT_EQ(Sorted(packed), (Pairs{{"", "e"}, {"a", "4"}, {"b", "2"}, {"pos", "1"}}));
  EXPECT_EQ(packed.Find("pos"), "1");
  EXPECT_EQ(packed.Find(""), "e");
  EXPECT_EQ(packed.Find("po"), std::nullopt);
  EXPECT_TRUE(packed.Contains("a"));
  EXPECT_FALSE(packed.Contains("A"));
  EXPECT_EQ(packed.size(), 5u);
}

TEST(PackedPairs, SortsByBytesBeyondTheFirstEight) {
  const PackedPairs packed = {{"same_prefix_b", "1"}, {"same_prefix_a", "2"}, {"same_pre", "3"},
                              {"\xc3\xa9", "4"}, {"Z", "5"}, {"same_prefix_a", "dropped"}};
  EXPECT_EQ(Sorted(packed), (Pairs{{"Z", "5"}, {"same_pre", "3"}, {"same_prefix_a", "2"},
                                   {"same_prefix_b", "1"}, {"\xc3\xa9", "4"}}));
}

// The thread keeps the order of the last key layout: sets in turn with the
// same keys, a key changed in its last byte or its length, a pair added or
// dropped, a repeated key, a long key and no pairs each sort as a fresh
// sort does.
TEST(PackedPairs, SortsEachLayoutInTurnAsAFreshSortWould) {
  const std::string longKey(200, 'k');
  const std::vector<Pairs> turns = {
      {{"pos", "1"}, {"b", "2"}, {"a", "3"}},
      {{"pos", "4"}, {"b", "5"}, {"a", "6"}},
      {{"pos", "7"}, {"b", "8"}, {"c", "9"}},
      {{"pos", "1"}, {"b", "2"}, {"aa", "3"}},
      {{"pos", "1"}, {"b", "2"}},
      {{"pos", "1"}, {"b", "2"}, {"a", "3"}, {"0", "4"}},
      {{"pos", "1"}, {"b", "2"}, {"pos", "3"}},
      {{"pos", "1"}, {"b", "2"}, {"b", "3"}},
      {{longKey, "1"}, {"b", "2"}},
      {{longKey + "j", "1"}, {"b", "2"}},
      {},
      {{"pos", "1"}, {"b", "2"}, {"a", "3"}},
  };
  for (size_t turn = 0; turn < turns.size(); ++turn) {
    PackedPairs::Builder builder;
    std::map<std::string, std::string> first;
    for (const auto& [key, value] : turns[turn]) {
      builder.Add(key, value);
      first.emplace(key, value);
    }
    EXPECT_EQ(Sorted(builder.Pack()), Pairs(first.begin(), first.end())) << "turn " << turn;
  }
}

// The number a sort returns names the keys given: an equal number means
// the same keys in the same order, and the same keys again keep it, also
// after a set larger than the storage the thread keeps.
TEST(PackedPairs, SortNumbersNameTheKeysGiven) {
  std::vector<Pairs> turns = {
      {{"pos", "1"}, {"b", "2"}, {"a", "3"}},
      {{"pos", "4"}, {"b", "5"}, {"a", "6"}},
      {{"pos", "7"}, {"b", "8"}, {"c", "9"}},
      {{"pos", "1"}, {"b", "2"}, {"a", "3"}, {"a", "4"}},
      {},
      {{"b", "2"}, {"pos", "1"}, {"a", "3"}},
      {},  // replaced below by more pairs than the thread keeps storage for
      {{"pos", "1"}, {"b", "2"}, {"a", "3"}},
      {{"pos", "4"}, {"b", "5"}, {"a", "6"}},
  };
  const size_t large = turns.size() - 3;  // its storage, and so its layout, is not kept
  for (int i = 0; i < 1500; ++i) turns[large].emplace_back(std::to_string(i) + "k", "v");
  std::vector<std::pair<uint64_t, std::vector<std::string>>> numbered;
  for (size_t turn = 0; turn < turns.size(); ++turn) {
    PackedPairs::Builder builder;
    std::vector<std::string> keys;
    for (const auto& [key, value] : turns[turn]) {
      builder.Add(key, value);
      keys.push_back(key);
    }
    const PackedPairs packed = builder.Pack();
    std::vector<PackedPairs::Pair> out;
    const uint64_t number = packed.Sorted(out);
    EXPECT_EQ(number == 0, keys.empty()) << "turn " << turn;
    if (turn != large) {
      EXPECT_EQ(packed.Sorted(out), number) << "turn " << turn << ": the same set again";
    }
    for (const auto& [earlier, earlierKeys] : numbered) {
      if (number == earlier) {
        EXPECT_EQ(keys, earlierKeys) << "turn " << turn;
      }
    }
    if (!numbered.empty() && numbered.back().second == keys) {
      EXPECT_EQ(number, numbered.back().first) << "turn " << turn;
    }
    numbered.emplace_back(number, keys);
  }
}

TEST(PackedPairs, RepairsBrokenBytesAndCutsAtNul) {
  const std::string replacement = "\xef\xbf\xbd";
  const PackedPairs packed = {{"\xff", "v"}, {"k", "\xc3\"zz"}, {std::string_view("a\0b", 3), "x"}};
  EXPECT_EQ(Given(packed), (Pairs{{replacement, "v"}, {"k", replacement + "\"zz"}, {"a", "x"}}));
}

// Texts are checked together when packed, yet each is repaired as it would
// be alone: a sequence broken at the end of one text is not mended by the
// next, long ASCII runs around sequences are read alike, and a builder that
// repaired keeps working.
TEST(PackedPairs, RepairsEachTextOnItsOwn) {
  const std::string longAscii = "request_id_0123456789abcdef";
  const Pairs given = {{"title", "\xe7\x83\xad" + longAscii + "\xe9\x97\xa8" + longAscii},
                       {"k\xe4", "\xb8\xad"},
                       {longAscii + "\xc3", longAscii + "\xa9"},
                       {"\xf0\x9f\x98\x80", longAscii + "\xed\xa0\x80"}};
  PackedPairs::Builder builder;
  Pairs alone;
  for (const auto& [key, value] : given) {
    builder.Add(key, value);
    alone.emplace_back(compose::ValidUtf8(key), compose::ValidUtf8(value));
  }
  EXPECT_EQ(Given(builder.Pack()), alone);
  EXPECT_EQ(alone[0], given[0]);
  EXPECT_NE(alone[1].first, given[1].first);
  builder.Add("a", "\xc3\xa9");
  EXPECT_EQ(Given(builder.Pack()), (Pairs{{"a", "\xc3\xa9"}}));
}

// Texts around the lengths that take one, two and three length bytes, empty
// texts included, through one reused builder; a broken byte repaired in a
// text of 127 bytes makes it 129.
TEST(PackedPairs, ReadsBackTextsOfEveryLength) {
  PackedPairs::Builder builder;
  for (size_t n : {0, 1, 7, 8, 9, 127, 128, 129, 16383, 16384, 70000}) {
    const Pairs given = {{std::string(n, 'k'), ""}, {"", std::string(n, 'v')}, {"m", std::string(n, 'w')}};
    for (const auto& [key, value] : given) builder.Add(key, value);
    const PackedPairs packed = builder.Pack();
    EXPECT_EQ(Given(packed), given) << n;
    EXPECT_EQ(packed.Find("m"), std::string(n, 'w')) << n;
  }
  builder.Add(std::string(126, 'k') + "\xff", "v");
  EXPECT_EQ(Given(builder.Pack()), (Pairs{{std::string(126, 'k') + "\xef\xbf\xbd", "v"}}));
  // The length 169 is written as the bytes A9 01, which would complete "\xc3".
  builder.Add("\xc3", std::string(169, 'v'));
  EXPECT_EQ(Given(builder.Pack()), (Pairs{{"\xef\xbf\xbd", std::string(169, 'v')}}));
}

// Short texts are copied by overlapping moves: every length up to 40, each
// byte distinct, from a buffer of exactly the text's size, so a byte put in
// the wrong place or read from beyond the text shows.
TEST(PackedPairs, CopiesShortTextsByteForByte) {
  PackedPairs::Builder builder;
  for (size_t n = 0; n <= 40; ++n) {
    const std::unique_ptr<char[]> exact(new char[n]);
    for (size_t at = 0; at < n; ++at) exact[at] = static_cast<char>('!' + at);
    const std::string text(exact.get(), n);
    builder.Add(std::string_view(exact.get(), n), std::string_view(exact.get(), n));
    builder.Add("k", std::string_view(exact.get(), n));
    EXPECT_EQ(Given(builder.Pack()), (Pairs{{text, text}, {"k", text}})) << n;
  }
}

TEST(PackedPairs, EmptyHasNoPairs) {
  const PackedPairs none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(none.Find("a"), std::nullopt);
  EXPECT_TRUE(none.Sorted().empty());
  PackedPairs::Builder builder;
  EXPECT_TRUE(builder.Pack().empty());
  EXPECT_EQ(none, PackedPairs{});
}

TEST(PackedPairs, CopiesShareAndCompareByContent) {
  PackedPairs::Builder builder;
  builder.Add("a", "1");
  const PackedPairs first = builder.Pack();
  builder.Add("a", "1");
  const PackedPairs second = builder.Pack();
  const PackedPairs copy = first;
  EXPECT_EQ(copy.begin(), first.begin());
  EXPECT_EQ(first, second);
  builder.Add("a", "2");
  EXPECT_FALSE(first == builder.Pack());
  builder.Add("a", "1");
  builder.Clear();
  EXPECT_TRUE(builder.Pack().empty());
}

TEST(PackedPairs, OutlivesTheCopyItWasMadeFrom) {
  PackedPairs kept;
  {
    const PackedPairs original = {{"k", "v"}};
    kept = original;
  }
  EXPECT_EQ(kept.Find("k"), "v");
}

}  // namespace
