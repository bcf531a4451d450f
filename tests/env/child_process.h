// Child processes for the tests that run real components (an X server, a
// bus daemon, a bus service): started with extra environment, their output
// read line by line with a bounded wait, terminated on destruction.
#ifndef TALLYHAWK_TESTS_ENV_CHILD_PROCESS_H
#define TALLYHAWK_TESTS_ENV_CHILD_PROCESS_H

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace env_test {

class ChildProcess {
 public:
  // Starts `argv` (argv[0] an absolute path) with `extraEnv` ("NAME=value")
  // added; its standard output becomes readable through ReadLine, its
  // standard error is discarded. Check Started() afterwards.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The next line of output, or nullopt when none comes within `timeoutMs`
  // or the output ends.
  std::optional<std::string> ReadLine(int timeoutMs);
  // Waits up to `timeoutMs` for the process to end; its exit status, or
  // nullopt if it still runs.
  std::optional<int> Wait(int timeoutMs);

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
  bool exited_ = false;
};

}  // namespace env_test

#endif
