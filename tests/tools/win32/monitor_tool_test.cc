// The Windows inspection tool as a separate process: it opens its window,
// prints what the transport sends it, and a second tool finds the window
// taken and refuses to start.
#include <gtest/gtest.h>

#include <string>

#include "monitor/monitor_message.h"
#include "platform/monitor_transport.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "tallyhawk/monitor.h"

namespace {

using test_support::ChildProcess;

std::string Tool() { return test_support::ToolPath("TALLYHAWK_INSPECT"); }

platform::InspectionSendResult Send(const std::string& text) {
  return platform::GetInspectionTransport().Send(platform::Utf8ToUtf16(tallyhawk::inspection::kWindowClass),
                                                 platform::Utf8ToUtf16(tallyhawk::inspection::kWindowTitle),
                                                 tallyhawk::inspection::kDataTag, text);
}

// The tool's output for one event: as many lines as its text form has.
std::string ReadEvent(ChildProcess& tool, const std::string& expected) {
  std::string got;
  while (got.size() < expected.size()) {
    const auto line = tool.ReadLine();
    if (!line) break;
    got += *line + "\n";
  }
  return got;
}

TEST(Win32InspectTool, PrintsWhatTheTransportSends) {
  ChildProcess tool({Tool()});
  ASSERT_TRUE(tool.Started()) << "TALLYHAWK_INSPECT names the tool";
  ASSERT_TRUE(tool.WaitForError("\n"));
  EXPECT_EQ(tool.ErrorText().rfind("tallyhawk-inspect: listening on window", 0), 0u) << tool.ErrorText();

  const std::string first = "eventcode=zr_vst&app_vr=1.0&user=Jos\xc3\xa9&";
  const std::string second = "eventcode=zr_clck&v=a%3Db&";
  ASSERT_EQ(Send(first), platform::InspectionSendResult::kSent);
  ASSERT_EQ(Send(second), platform::InspectionSendResult::kSent);
  const std::string firstText = inspect::FormatText(inspect::ParseMessage(first));
  const std::string secondText = inspect::FormatText(inspect::ParseMessage(second));
  EXPECT_EQ(ReadEvent(tool, firstText), firstText);
  EXPECT_EQ(ReadEvent(tool, secondText), secondText);

  ChildProcess second_tool({Tool()});
  ASSERT_TRUE(second_tool.Started());
  EXPECT_EQ(second_tool.Wait(10000), 1) << "the window is taken";
  EXPECT_TRUE(second_tool.WaitForError("already listening")) << second_tool.ErrorText();
}

TEST(Win32InspectTool, NoToolNoWindow) {
  EXPECT_EQ(Send("eventcode=zr_vst&"), platform::InspectionSendResult::kNoWindow);
}

}  // namespace
