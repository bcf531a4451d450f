// SIGKILL at random moments of a process that keeps flushing the settings:
// after every kill the file parses strictly, holds every section once with
// one generation of values, never goes back behind a flush that returned,
// and the next process continues from it.
#include <signal.h>
#include <sys/time.h>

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

#include "platform/testing/temp_dir.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr int kSections = 120;
constexpr int kReplyTimeoutMs = 20000;

// One flusher child; it prints each generation once its flush returned.
class Flusher {
 public:
  Flusher(const std::string& tool, const std::string& file)
      : child_({tool, file, std::to_string(kSections)}) {}

  bool started() const { return child_.Started(); }
  // The first generation the child reports as flushed; none on timeout.
  std::optional<long> FirstGeneration() {
    first_ = child_.ReadLine(kReplyTimeoutMs);
    if (!first_) return std::nullopt;
    return std::stol(*first_);
  }
  void Kill() { rest_ += child_.Stop(SIGKILL).out; }
  // After Kill: the last generation whose flush had returned.
  long LastGeneration() const {
    const std::string text = first_.value_or("") + "\n" + rest_;
    const size_t end = text.rfind('\n');
    const size_t start = text.rfind('\n', end - 1);
    return std::stol(text.substr(start == std::string::npos ? 0 : start + 1));
  }

 private:
  test_support::ChildProcess child_;
  std::optional<std::string> first_;
  std::string rest_;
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
  const platform::TempDir temp;
  ASSERT_FALSE(temp.Path().empty());
  const std::string dir = temp.Path();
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
}

}  // namespace
