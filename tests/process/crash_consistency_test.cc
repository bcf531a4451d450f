// SIGKILL at random moments of a process that keeps flushing the settings:
// after every kill the file parses strictly, holds every section once with
// one generation of values, never goes back behind a flush that returned,
// and the next process continues from it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr int kSections = 120;
constexpr int kReplyTimeoutMs = 20000;

// One flusher child with its standard output on a pipe.
class Flusher {
 public:
  Flusher(const std::string& tool, const std::string& file) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string sections = std::to_string(kSections);
    std::string toolArg = tool;
    std::string fileArg = file;
    char* argv[] = {toolArg.data(), fileArg.data(), sections.data(), nullptr};
    if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  ~Flusher() {
    Kill();
    close(out_);
  }

  bool started() const { return pid_ > 0; }
  // The first generation the child reports as flushed; none on timeout.
  std::optional<long> FirstGeneration() {
    pollfd readable{out_, POLLIN, 0};
    while (text_.find('\n') == std::string::npos) {
      if (poll(&readable, 1, kReplyTimeoutMs) <= 0 || !ReadSome()) return std::nullopt;
    }
    return std::stol(text_);
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // After Kill: the last generation whose flush had returned.
  long LastGeneration() {
    while (ReadSome()) {
    }
    const size_t end = text_.rfind('\n');
    const size_t start = text_.rfind('\n', end - 1);
    return std::stol(text_.substr(start == std::string::npos ? 0 : start + 1));
  }

 private:
  bool ReadSome() {
    char chunk[4096];
    const ssize_t got = read(out_, chunk, sizeof chunk);
    if (got <= 0) return false;
    text_.append(chunk, static_cast<size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string text_;
};

// The generation the file holds, or a message saying why it is not a
// whole, strictly formed file of one generation.
struct FileState {
  long generation = 0;
  std::string fault;
};

FileState ReadStrictly(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  if (text.empty() || text.back() != '\n') return {0, "not ended by a line end"};
  std::map<std::string, std::optional<long>> counts;
  std::string section;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      if (!counts.emplace(section, std::nullopt).second) return {0, "section twice: " + line};
    } else if (line.rfind("count=", 0) == 0 && !section.empty() && !counts[section] &&
               line.size() > 6 && line.find_first_not_of("0123456789", 6) == std::string::npos) {
      counts[section] = std::stol(line.substr(6));
    } else {
      return {0, "malformed line: " + line};
    }
  }
  if (counts.size() != static_cast<size_t>(kSections)) return {0, "sections missing"};
  const std::optional<long> first = counts.begin()->second;
  for (const auto& [name, count] : counts)
    if (!count || count != first) return {0, "two generations or a missing count in [" + name + "]"};
  return {*first, ""};
}

int Temporaries(const std::string& dir) {
  int found = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".cfg.ini.", 0) == 0) ++found;
  return found;
}

TEST(CrashConsistencyTest, KilledFlushesLeaveOneWholeGenerationAndTheNextProcessContinues) {
  const char* tool = std::getenv("TALLYHAWK_SETTINGS_FLUSHER");
  ASSERT_NE(tool, nullptr);
  char pattern[] = "/tmp/tallyhawk-crash-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string file = dir + "/cfg.ini";
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  long onDisk = 0;
  for (int round = 0; round < kKills; ++round) {
    Flusher flusher(tool, file);
    ASSERT_TRUE(flusher.started());
    ASSERT_EQ(flusher.FirstGeneration(), onDisk + 1) << "round " << round;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    flusher.Kill();
    const long flushed = flusher.LastGeneration();
    const FileState state = ReadStrictly(file);
    ASSERT_EQ(state.fault, "") << "round " << round;
    ASSERT_GE(state.generation, flushed) << "round " << round;
    ASSERT_LE(state.generation, flushed + 1) << "round " << round;
    onDisk = state.generation;
  }
  EXPECT_GT(Temporaries(dir), 0) << "no kill landed inside a flush";
  // Temporaries of killed flushes older than a minute go when the next
  // process first uses the file.
  const timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(".cfg.ini.", 0) == 0) {
      ASSERT_EQ(utimes(entry.path().c_str(), old), 0);
    }
  }
  {
    Flusher flusher(tool, file);
    ASSERT_EQ(flusher.FirstGeneration(), onDisk + 1);
    flusher.Kill();
  }
  EXPECT_LE(Temporaries(dir), 1);
  fs::remove_all(dir);
}

}  // namespace
