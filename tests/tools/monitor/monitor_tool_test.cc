// A real tallyhawk-inspect process (path in $TALLYHAWK_INSPECT) receiving
// the module's inspection copies in a fresh runtime directory: its JSON
// output, its clean exit, a second inspector and a stale socket.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/delivery.h"
#include "platform/testing/temp_dir.h"
#include "support/child_process.h"
#include "tallyhawk/monitor.h"

namespace {

namespace wire = tallyhawk::inspection;

// One inspector child in the runtime directory `runtimeDir`.
class Inspector : public test_support::ChildProcess {
 public:
  // The variable is passed to the child alone; the fixture sets it separately for this process,
  // which does the sending.
  Inspector(const std::string& tool, const std::string& runtimeDir,
            const std::vector<std::string>& args)
      : ChildProcess(Argv(tool, args), {{"XDG_RUNTIME_DIR", runtimeDir}}) {}

 private:
  // The tool's path comes first, as the program name that argv[0] holds by convention.
  static std::vector<std::string> Argv(const std::string& tool,
                                       const std::vector<std::string>& args) {
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
};

// Gives each case a runtime directory of its own, so that inspectors from different cases, or one
// the user is running, never share a socket.
class InspectToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tool = std::getenv("TALLYHAWK_INSPECT");
    if (!tool) GTEST_SKIP() << "TALLYHAWK_INSPECT names no tool";
    tool_ = tool;
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
    // The sender runs in this process and must look in the same directory as the child. The
    // optional lets the variable be set only now, once the directory is known.
    runtimeDir_.emplace("XDG_RUNTIME_DIR", dir_);
  }

  std::string SocketPath() const {
    return dir_ + "/" + wire::SocketFileName(wire::kWindowClass, wire::kWindowTitle);
  }

  // Short, so that the socket path fits a socket address.
  platform::TempDir temp_{"/tmp/thtXXXXXX"};
  std::string tool_;
  std::string dir_;
  // Declared after the directory, so it is destroyed first, while the directory still exists.
  std::optional<platform::ScopedEnv> runtimeDir_;
};

TEST_F(InspectToolTest, PrintsEachEventAsJsonAndCleansUpOnSigterm) {
  Inspector inspector(tool_, dir_, {"--json"});
  ASSERT_TRUE(inspector.Started());
  // Sending must wait for this line: before the inspector listens there is no socket to receive
  // the event.
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.ErrorText();
  ASSERT_TRUE(std::filesystem::exists(SocketPath()));

  const ParamMap params = {{"pgid", "home"}, {"eid", "btn1"}, {"amp", "x&y \xC3\xA9"}};
  const std::string text = InspectionText(params);
  SendToInspectionWindow("zr_clck", text);
  const std::optional<std::string> line = inspector.ReadLine();
  ASSERT_TRUE(line) << inspector.ErrorText();

  Json::Value parsed;
  std::string errors;
  // The builder returns a reader that the caller must delete, hence the unique_ptr.
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  ASSERT_TRUE(reader->parse(line->data(), line->data() + line->size(), &parsed, &errors)) << *line;
  EXPECT_EQ(parsed["event"].asString(), "zr_clck");
  EXPECT_EQ(parsed["params"]["eid"].asString(), "btn1");
  EXPECT_EQ(parsed["params"]["pgid"].asString(), "home");
  EXPECT_EQ(parsed["params"]["amp"].asString(), "x&y \xC3\xA9");
  // The raw field keeps the encoded text, while the parameters above were decoded from it.
  EXPECT_EQ(parsed["raw"].asString(), "eventcode=zr_clck&" + text);
  // Order is checked in the printed line, since the parsed JSON object sorts its members and would
  // hide it. The sender's map has already put "amp" before "eid" and "pgid".
  const size_t amp = line->find("\"amp\"");
  const size_t eid = line->find("\"eid\"");
  const size_t pgid = line->find("\"pgid\"");
  EXPECT_TRUE(amp < eid && eid < pgid) << "params keep message order: " << *line;

  inspector.Signal(SIGTERM);
  // A status of 0 shows that the tool caught the signal and ended by itself.
  EXPECT_EQ(inspector.Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(InspectToolTest, PrintsNameAndDecodedPairsAsText) {
  Inspector inspector(tool_, dir_, {});
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.ErrorText();
  // The equals sign in the first value is encoded by the sender, so the tool can split the pair at
  // the right place and show the value whole.
  SendToInspectionWindow("zr_vst", InspectionText({{"a", "1=2"}, {"b", "plain"}}));
  EXPECT_EQ(inspector.ReadLine(), "zr_vst");
  EXPECT_EQ(inspector.ReadLine(), "a = 1=2");
  EXPECT_EQ(inspector.ReadLine(), "b = plain");
  inspector.Signal(SIGINT);
  EXPECT_EQ(inspector.Wait(), 0);
}

TEST_F(InspectToolTest, SecondInspectorRefusesToStart) {
  Inspector first(tool_, dir_, {});
  ASSERT_TRUE(first.WaitForError("listening on")) << first.ErrorText();
  Inspector second(tool_, dir_, {});
  const std::optional<int> status = second.Wait();
  ASSERT_TRUE(status);
  EXPECT_NE(*status, 0);
  // Collects the error output up to a line end before the text is searched; the process having
  // ended does not mean its output was read.
  second.WaitForError("\n");
  EXPECT_NE(second.ErrorText().find("already listening"), std::string::npos) << second.ErrorText();
  // The refused inspector must leave the socket of the running one in place, and the event sent
  // next shows that it still works.
  EXPECT_TRUE(std::filesystem::exists(SocketPath()));

  SendToInspectionWindow("zr_act", "");
  EXPECT_EQ(first.ReadLine(), "zr_act");
}

// Binding creates the socket file and closing the descriptor does not remove it, which leaves just
// what a process killed without cleaning up would leave.
TEST_F(InspectToolTest, StaleSocketOfACrashedInspectorIsReplaced) {
  const int dead = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = SocketPath();
  // Copies no terminator; the zeroed address supplies it, provided the path is shorter than the
  // field.
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(dead);

  Inspector inspector(tool_, dir_, {"--json"});
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.ErrorText();
  SendToInspectionWindow("zr_appin", "");
  const std::optional<std::string> line = inspector.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("\"event\": \"zr_appin\""), std::string::npos) << *line;
}

}  // namespace

// Values the sender left as they were are shown as sent, and a NUL in a
// value neither ends the output nor drops the pairs after it.
TEST_F(InspectToolTest, ShowsUnencodedValuesAsSentAndPrintsPastANul) {
  using namespace std::string_literals;
  Inspector inspector(tool_, dir_, {});
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.ErrorText();
  // The suffix on the third value makes a string of three bytes; a plain literal would end at the
  // NUL.
  SendToInspectionWindow("zr_clck", InspectionText({{"a", "50%25"}, {"b", "%41"}, {"c", "x\0y"s}, {"d", "%00"}}));
  EXPECT_EQ(inspector.ReadLine(), "zr_clck");
  EXPECT_EQ(inspector.ReadLine(), "a = 50%25");
  EXPECT_EQ(inspector.ReadLine(), "b = %41");
  EXPECT_EQ(inspector.ReadLine(), "c = x\0y"s);
  EXPECT_EQ(inspector.ReadLine(), "d = %00");
  inspector.Signal(SIGINT);
  EXPECT_EQ(inspector.Wait(), 0);
}
