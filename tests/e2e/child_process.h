// Runs the simulator and the inspector as child processes of a test: each
// scenario starts from a clean process state, as a real host would.
#ifndef TALLYHAWK_TESTS_E2E_CHILD_PROCESS_H
#define TALLYHAWK_TESTS_E2E_CHILD_PROCESS_H

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  int signal = 0;       // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// Runs `argv` to its end with `env` added to this process's environment.
ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvVars& env = {});

// A child left running while the test does other things; Stop ends it with
// a signal (SIGTERM unless told) and collects what it wrote.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const EnvVars& env);
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  ~BackgroundProcess();

  bool Started() const { return pid_ > 0; }
  // Reads standard error until `text` appears or the child ends; false then.
  bool WaitForError(const std::string& text);
  // Reads standard output until `text` appears or the child ends; false then.
  bool WaitForOutput(const std::string& text);
  // Closes the reading end of standard output, as a reader that goes away
  // does, and waits for the child to end.
  ProcessResult CloseOutputAndWait();
  ProcessResult Stop(int signal = SIGTERM);

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
};

// The path in an environment variable set by the build, or "".
std::string ToolPath(const char* variable);

}  // namespace e2e

#endif
