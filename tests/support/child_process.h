// Child processes for the tests that run real programs (the simulator, the
// inspector, an X server, a bus daemon, a crashing flusher, a window in
// another process): started with extra environment, their output read with
// a bounded wait, ended on destruction. Each child is owned by the thread
// that made it. The logic is shared (child_process.cc); each platform
// starts, signals and collects its children (posix/, win32/).
#ifndef TALLYHAWK_TESTS_SUPPORT_CHILD_PROCESS_H
#define TALLYHAWK_TESTS_SUPPORT_CHILD_PROCESS_H

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// How long a read or a wait lasts unless told otherwise.
inline constexpr int kChildWaitMs = 20000;

struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  int signal = 0;       // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

// Variables that replace (or add to) this process's environment in a child.
using EnvVars = std::vector<std::pair<std::string, std::string>>;

class ChildProcess {
 public:
  enum class ErrorOutput { kCapture, kDiscard };

  // Starts `argv` (argv[0] a path; no search) with `env` applied; standard
  // output is read through ReadLine and Stop, standard error through
  // WaitForError and Stop unless discarded. Check Started() afterwards.
  explicit ChildProcess(const std::vector<std::string>& argv, const EnvVars& env = {},
                        ErrorOutput error = ErrorOutput::kCapture);
  // A child still running gets SIGTERM, then is killed after a bounded wait.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The next line of standard output, or nullopt when none comes within
  // `timeoutMs` or the output ends.
  std::optional<std::string> ReadLine(int timeoutMs = kChildWaitMs);
  // Reads standard error until it holds `text`; false on timeout or its end.
  bool WaitForError(const std::string& text, int timeoutMs = kChildWaitMs);
  // Standard error read so far.
  const std::string& ErrorText() const { return err_; }
  // Closes the reading end of standard output, as a reader that goes away
  // does; what was read and not handed out is dropped.
  void CloseOutput();
  // Asks the child to end (or whatever `signal` means to it); 0 sends
  // nothing. On Windows every signal but SIGKILL's number posts WM_CLOSE to
  // the child's top-level windows, and a child without one is terminated.
  void Signal(int signal);
  // Ends the child at once (SIGKILL; TerminateProcess on Windows).
  void Kill();
  // Waits up to `timeoutMs` for the child to end: its exit status (128 +
  // the signal when a signal ended it; on Windows its exit code), or
  // nullopt while it still runs.
  std::optional<int> Wait(int timeoutMs = kChildWaitMs);
  // Sends `signal`, reads both outputs to their ends and collects the
  // child: everything it wrote that was not read yet, and how it ended.
  // On Windows a signalled child still running 20 s later is killed first.
  ProcessResult Stop(int signal = SIGTERM);

 private:
  // Collects the child if it has ended (waiting for that when `block`).
  bool Reap(bool block);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int exitCode_ = -1;  // once reaped_: the exit status, -1 when a signal ended it
  int endSignal_ = 0;  // once reaped_: the signal that ended it, or 0
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;  // read from standard output, not yet handed out
  std::string err_;
};

// Runs `argv` to its end with `env` applied.
ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvVars& env = {});

// The path in an environment variable set by the build, or "".
std::string ToolPath(const char* variable);

}  // namespace test_support

#endif
