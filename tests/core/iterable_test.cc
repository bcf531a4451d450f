// CIterable as the host sees it: positions, ends, clones, sizes and
// comparisons between iterators that do not belong together.
#include "core/iterable.h"

#include <gtest/gtest.h>

namespace {

// Releases an iterator at the end of a test.
struct Owned {
  explicit Owned(IIterator* it) : it(it) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (it) it->Release();
  }
  IIterator* operator->() const { return it; }
  IIterator* it;
};

class IterableTest : public ::testing::Test {
 protected:
  ParamMap map_{{"b", "2"}, {"a", "1"}, {"c", ""}};
  CIterable iterable_{map_};
};

TEST_F(IterableTest, WalksKeysInByteOrderAndStopsAtEnd) {
  Owned it(iterable_.Begin());
  Owned end(iterable_.End());
  std::string seen;
  for (; it->NotEqual(end.it); it->Next()) seen += std::string(it->Key()) + "=" + it->Value() + ";";
  EXPECT_EQ(seen, "a=1;b=2;c=;");
  it->Next();
  EXPECT_FALSE(it->NotEqual(end.it));
  EXPECT_STREQ(it->Key(), "");
  EXPECT_STREQ(it->Value(), "");
}

TEST_F(IterableTest, CloneIsIndependentAndEqualAtTheSamePosition) {
  Owned it(iterable_.Begin());
  Owned copy(it->Clone());
  EXPECT_FALSE(it->NotEqual(copy.it));
  copy->Next();
  EXPECT_TRUE(it->NotEqual(copy.it));
  EXPECT_STREQ(it->Key(), "a");
  EXPECT_STREQ(copy->Key(), "b");
  Owned second(iterable_.Begin());
  second->Next();
  EXPECT_FALSE(copy->NotEqual(second.it));
}

TEST_F(IterableTest, SizeAndContainsAreByteExact) {
  EXPECT_EQ(iterable_.Size(), 3u);
  EXPECT_TRUE(iterable_.Contains("c"));
  EXPECT_FALSE(iterable_.Contains("A"));
  EXPECT_FALSE(iterable_.Contains("a "));
  EXPECT_FALSE(iterable_.Contains(nullptr));
  iterable_.Release();
  EXPECT_EQ(iterable_.Size(), 3u);
}

TEST(Iterable, EmptySetBeginsAtItsEnd) {
  const ParamMap empty;
  CIterable iterable(empty);
  Owned begin(iterable.Begin());
  Owned end(iterable.End());
  EXPECT_FALSE(begin->NotEqual(end.it));
  EXPECT_STREQ(begin->Key(), "");
  EXPECT_EQ(iterable.Size(), 0u);
}

// Against the end of another set, a foreign iterator or null, a loop still
// stops once this iterator reaches its own end.
TEST_F(IterableTest, LoopAgainstTheWrongEndStillStops) {
  const ParamMap other{{"a", "1"}};
  CIterable otherIterable(other);
  Owned otherEnd(otherIterable.End());
  Owned otherBegin(otherIterable.Begin());
  for (IIterator* wrong : {otherEnd.it, otherBegin.it, static_cast<IIterator*>(nullptr)}) {
    Owned it(iterable_.Begin());
    int steps = 0;
    for (; it->NotEqual(wrong) && steps < 10; it->Next()) ++steps;
    EXPECT_EQ(steps, 3);
  }
}

}  // namespace
