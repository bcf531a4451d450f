// A real tallyhawk-inspect process (path in $TALLYHAWK_INSPECT) receiving
// the module's inspection copies in a fresh runtime directory: its JSON
// output, its clean exit, a second inspector and a stale socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/delivery.h"
#include "tallyhawk/inspection.h"

// Runs the inspector tool as a child process and checks what it prints for messages sent from the
// test process. The fixture puts a fresh directory in XDG_RUNTIME_DIR, so the sender and the child
// use the same socket path. A test that expects output first waits for "listening on" on standard
// error, then sends, then reads lines from standard output. Between calls the child wrapper keeps
// the received text of each pipe in a buffer.
extern char** environ;

namespace {

namespace wire = tallyhawk::inspection;
constexpr int kWaitMs = 20000;

// One inspector child with its standard output and error on pipes.
class Inspector {
 public:
  Inspector(const std::string& tool, const std::string& runtimeDir,
            const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    // Close-on-exec keeps these descriptors out of every spawned child. The copies made on 1 and 2
    // below do not inherit the flag, so they survive the exec.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child must see one XDG_RUNTIME_DIR only, so the inherited entry is dropped. 16 is the
    // length of the prefix with its equals sign.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtimeDir};
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.emplace_back(*e);
    }
    std::vector<std::string> argStrings = {tool};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // The pointers refer into argStrings and env, which must stay unchanged until posix_spawn has
    // returned.
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<char*> envp = Pointers(env);
    if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held the write ends, reads would never reach end of file after the child's
    // exit.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  // Kills a child that is still running and reaps it so no zombie remains. After a successful
  // WaitExit pid_ is -1 and this is skipped.
  ~Inspector() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }

  bool started() const { return pid_ > 0; }
  // Reads standard error until it holds `text`; false on timeout or EOF.
  bool WaitForError(const std::string& text) { return ReadUntil(err_, errText_, text) != nullptr; }
  const std::string& errorText() const { return errText_; }
  // Takes one line off the buffer, without its newline. If one read brought "zr_vst\na = 1=2\n",
  // the first call returns "zr_vst" and the rest waits for the next call.
  std::optional<std::string> ReadLine() {
    const std::string* buffer = ReadUntil(out_, outText_, "\n");
    if (!buffer) return std::nullopt;
    const size_t end = outText_.find('\n');
    std::string line = outText_.substr(0, end);
    outText_.erase(0, end + 1);
    return line;
  }
  void Signal(int signal) { kill(pid_, signal); }
  // The exit status, or none if the child has not exited in time.
  std::optional<int> WaitExit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The system may reuse a reaped process id, so forgetting it keeps the destructor from
        // signalling an unrelated process.
        pid_ = -1;
        // Death by a signal maps to 128 plus its number, so an unhandled SIGTERM (15) gives 143
        // and cannot pass for a clean 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }
  // Looks in the buffer before reading, so text that arrived earlier is found at once. The
  // deadline is fixed on entry; output that trickles in does not extend it.
  static const std::string* ReadUntil(int fd, std::string& buffer, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (buffer.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd readable{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
        return nullptr;
      char chunk[4096];
      const ssize_t got = read(fd, chunk, sizeof(chunk));
      if (got <= 0) return nullptr;
      buffer.append(chunk, static_cast<size_t>(got));
    }
    return &buffer;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outText_;
  std::string errText_;
};

// Gives each test its own runtime directory and restores the environment variable afterwards.
class InspectToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tool = std::getenv("TALLYHAWK_INSPECT");
    if (!tool) GTEST_SKIP() << "TALLYHAWK_INSPECT names no tool";
    tool_ = tool;
    char pattern[] = "/tmp/thtXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Remembers whether the variable was set at all, since TearDown must tell an unset variable
    // from an empty one.
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there is no directory to remove and the
    // environment is untouched.
    if (dir_.empty()) return;
    if (previous_) {
      setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(dir_);
  }

  std::string SocketPath() const {
    return dir_ + "/" + wire::SocketFileName(wire::kWindowClass, wire::kWindowTitle);
  }

  std::string tool_;
  std::string dir_;
  std::optional<std::string> previous_;
};

TEST_F(InspectToolTest, PrintsEachEventAsJsonAndCleansUpOnSigterm) {
  Inspector inspector(tool_, dir_, {"--json"});
  ASSERT_TRUE(inspector.started());
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.errorText();
  ASSERT_TRUE(std::filesystem::exists(SocketPath()));

  // The value holds the pair separator and a two-byte UTF-8 character; both must come back intact
  // after the message is taken apart.
  const ParamMap params = {{"pgid", "home"}, {"eid", "btn1"}, {"amp", "x&y \xC3\xA9"}};
  const std::string text = InspectionText(params);
  SendToInspectionWindow("zr_clck", text);
  const std::optional<std::string> line = inspector.ReadLine();
  ASSERT_TRUE(line) << inspector.errorText();

  Json::Value parsed;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  ASSERT_TRUE(reader->parse(line->data(), line->data() + line->size(), &parsed, &errors)) << *line;
  EXPECT_EQ(parsed["event"].asString(), "zr_clck");
  EXPECT_EQ(parsed["params"]["eid"].asString(), "btn1");
  EXPECT_EQ(parsed["params"]["pgid"].asString(), "home");
  EXPECT_EQ(parsed["params"]["amp"].asString(), "x&y \xC3\xA9");
  EXPECT_EQ(parsed["raw"].asString(), "eventcode=zr_clck&" + text);
  // Searches the raw line because looking members up in the parsed value says nothing about their
  // order. The parameters were listed as pgid, eid, amp but are expected in key order.
  const size_t amp = line->find("\"amp\"");
  const size_t eid = line->find("\"eid\"");
  const size_t pgid = line->find("\"pgid\"");
  EXPECT_TRUE(amp < eid && eid < pgid) << "params keep message order: " << *line;

  inspector.Signal(SIGTERM);
  EXPECT_EQ(inspector.WaitExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(InspectToolTest, PrintsNameAndDecodedPairsAsText) {
  Inspector inspector(tool_, dir_, {});
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.errorText();
  // The first value contains an equals sign, which must not split the pair a second time.
  SendToInspectionWindow("zr_vst", InspectionText({{"a", "1=2"}, {"b", "plain"}}));
  EXPECT_EQ(inspector.ReadLine(), "zr_vst");
  EXPECT_EQ(inspector.ReadLine(), "a = 1=2");
  EXPECT_EQ(inspector.ReadLine(), "b = plain");
  inspector.Signal(SIGINT);
  EXPECT_EQ(inspector.WaitExit(), 0);
}

TEST_F(InspectToolTest, SecondInspectorRefusesToStart) {
  Inspector first(tool_, dir_, {});
  ASSERT_TRUE(first.WaitForError("listening on")) << first.errorText();
  Inspector second(tool_, dir_, {});
  const std::optional<int> status = second.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_NE(*status, 0);
  // The exit status can be known before standard error has been read. This call fills errorText();
  // text left in the pipe stays readable after the child's exit.
  second.WaitForError("\n");
  EXPECT_NE(second.errorText().find("already listening"), std::string::npos) << second.errorText();
  EXPECT_TRUE(std::filesystem::exists(SocketPath()));

  // The refused start must leave the first inspector's socket working. With no parameters, the
  // name is the whole output.
  SendToInspectionWindow("zr_act", "");
  EXPECT_EQ(first.ReadLine(), "zr_act");
}

TEST_F(InspectToolTest, StaleSocketOfACrashedInspectorIsReplaced) {
  const int dead = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = SocketPath();
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Closing a bound Unix socket leaves its file in place, as a crashed inspector would: a path
  // that exists with nobody receiving.
  close(dead);

  Inspector inspector(tool_, dir_, {"--json"});
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.errorText();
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
  ASSERT_TRUE(inspector.WaitForError("listening on")) << inspector.errorText();
  // The s suffix keeps all three bytes of "x\0y"; a plain literal would end at the NUL. "%41" must
  // not turn into "A", nor "50%25" into "50%".
  SendToInspectionWindow("zr_clck", InspectionText({{"a", "50%25"}, {"b", "%41"}, {"c", "x\0y"s}, {"d", "%00"}}));
  EXPECT_EQ(inspector.ReadLine(), "zr_clck");
  EXPECT_EQ(inspector.ReadLine(), "a = 50%25");
  EXPECT_EQ(inspector.ReadLine(), "b = %41");
  EXPECT_EQ(inspector.ReadLine(), "c = x\0y"s);
  EXPECT_EQ(inspector.ReadLine(), "d = %00");
  inspector.Signal(SIGINT);
  EXPECT_EQ(inspector.WaitExit(), 0);
}
