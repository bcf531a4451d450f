// Per-thread objects: one per thread, kept across calls, destroyed when
// their thread ends, later-made objects first.
#include "platform/per_thread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex gLogMutex;
std::vector<std::string> gLog;

void Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gLog.push_back(line);
}

// Destruction reads the object's own heap state, which a destructor run
// through freed thread storage would not find intact.
struct First {
  std::string name = "first";
  ~First() { Record(name + " gone"); }
};
struct Second {
  std::string owner;
  std::vector<int> values{1, 2, 3};
  ~Second() { Record("second " + owner + " gone " + std::to_string(values.size())); }
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

TEST(PerThread, EachThreadHasItsOwnObjectUntilItEnds) {
  gLog.clear();
  First* mainObject = &platform::PerThread<First>();
  EXPECT_EQ(&platform::PerThread<First>(), mainObject);
  std::vector<std::thread> threads;
  std::vector<First*> seen(3, nullptr);
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&seen, t] {
      seen[t] = &platform::PerThread<First>();
      EXPECT_EQ(&platform::PerThread<First>(), seen[t]);
      seen[t]->name = "first " + std::to_string(t);
      Second& second = platform::PerThread<Second>();
      second.owner = std::to_string(t);
      second.values.push_back(4);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (First* object : seen) EXPECT_NE(object, mainObject);
  std::lock_guard<std::mutex> lock(gLogMutex);
  ASSERT_EQ(gLog.size(), 6u);
  // Threads end in any order; within each, the later-made object goes first.
  for (size_t t = 0; t < seen.size(); ++t) {
    const std::string id = std::to_string(t);
    const size_t second = IndexOf(gLog, "second " + id + " gone 4");
    const size_t first = IndexOf(gLog, "first " + id + " gone");
    ASSERT_LT(second, gLog.size()) << id;
    ASSERT_LT(first, gLog.size()) << id;
    EXPECT_LT(second, first) << id;
  }
}

}  // namespace
