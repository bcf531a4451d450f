// A packed record unpacks to the record it was made from, whatever its
// texts hold, and copies of it are independent of the original.
#include "compose/packed_element_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives every text, number and flag set here a value other than its default, so a member lost in
// packing makes the equality checks fail.
ElementInfo Filled() {
  ElementInfo info;
  info.elementId = u"poster_card_17";
  // The explicit length 3 keeps the embedded NUL and the g after it; built from the literal alone,
  // the string would end at p.
  info.pageId = std::u16string(u"p\0g", 3);
  info.params = u"pgid=home&pos=1";
  info.name = u"\u70ed\u95e8 \xd83d\xde00";
  // A lone high surrogate is not valid UTF-16, so this text survives only if its code units are
  // kept as they are.
  info.uniqueId = std::u16string(1, u'\xd800');
  info.endReason = u"user_switched_episode";
  info.appStayMs = -5;
  info.pageStayMs = 1234567890123;
  info.exposureStayMs = 42;
  info.pageStep = 3;
  info.paramMap = {{"pgid", "home"}, {"k", "v"}};
  info.clickPolicy = 1;
  info.exposurePolicy = 2;
  info.exposureEndPolicy = 3;
  // Only the pointer's value is compared; the tests never dereference it.
  info.hostElement = reinterpret_cast<IHostElement*>(0x1000);
  info.createsPage = 1;
  info.skipAsCreator = 1;
  return info;
}

TEST(PackedElementInfo, UnpacksToTheRecordItWasMadeFrom) {
  const ElementInfo filled = Filled();
  EXPECT_EQ(PackedElementInfo(filled).Unpack(), filled);
  EXPECT_EQ(PackedElementInfo(ElementInfo()).Unpack(), ElementInfo());
  EXPECT_EQ(PackedElementInfo().Unpack(), ElementInfo());
  // One text among empty ones must come back in its own member.
  ElementInfo lastOnly;
  lastOnly.endReason = u"x";
  EXPECT_EQ(PackedElementInfo(lastOnly).Unpack(), lastOnly);
}

TEST(PackedElementInfo, CopiesAndAssignmentsStandAlone) {
  const ElementInfo filled = Filled();
  PackedElementInfo copy;
  {
    // The original is destroyed at the end of this block, so the later checks on copy fail if it
    // still depended on it.
    const PackedElementInfo original(filled);
    copy = original;
    PackedElementInfo again(original);
    EXPECT_EQ(again.Unpack(), filled);
  }
  EXPECT_EQ(copy.Unpack(), filled);
  // Self-assignment must not release the contents before copying them.
  copy = copy;
  EXPECT_EQ(copy.Unpack(), filled);
  copy = PackedElementInfo();
  EXPECT_EQ(copy.Unpack(), ElementInfo());
}

}  // namespace
