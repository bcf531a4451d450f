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
  std::vector<int> values{1, 2, 3};
  ~Second() { Record("second gone " + std::to_string(values.size())); }
};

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
      platform::PerThread<Second>().values.push_back(4);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (First* object : seen) EXPECT_NE(object, mainObject);
  std::lock_guard<std::mutex> lock(gLogMutex);
  ASSERT_EQ(gLog.size(), 6u);
  for (size_t i = 0; i < gLog.size(); i += 2) {
    EXPECT_EQ(gLog[i], "second gone 4");
    EXPECT_EQ(gLog[i + 1], "first gone");
  }
}

}  // namespace
