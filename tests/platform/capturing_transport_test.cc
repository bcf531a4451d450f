// The capturing transport keeps every send whole and in order.
#include "platform/testing/capturing_transport.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CapturingTransport, KeepsEverySendWholeAndInOrder) {
  CapturingTransport transport;
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(transport.Send(u"class", u"title", 7, withNul), InspectionSendResult::kSent);
  EXPECT_EQ(transport.Send(u"", u"", 0, ""), InspectionSendResult::kSent);
  const std::vector<InspectionSend> sends = transport.Sends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].windowClass, u"class");
  EXPECT_EQ(sends[0].windowTitle, u"title");
  EXPECT_EQ(sends[0].dataTag, 7u);
  EXPECT_EQ(sends[0].message, withNul);
  EXPECT_EQ(sends[1].message, "");
}

}  // namespace
}  // namespace platform
