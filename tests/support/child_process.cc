// The shared child-process logic: reads against a deadline, so a silent
// child fails a test instead of hanging it; waits, stops and the bounded
// end on destruction over the platform's part (child_process_platform.h).
#include "support/child_process.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "support/child_process_platform.h"

namespace test_support {
namespace {

// Runs a child through the os layer and collects its output and exit status. Reads append to out_
// and err_, from which ReadLine takes lines and Stop takes whatever is left. Reap records the end
// once, and reaped_ then keeps signals from going to a process id the system may have given away.
constexpr int kStopGraceMs = 5000;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads `fd` until `into` holds `text`; false on timeout or at its end.
bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  // The buffer is searched before the deadline is checked, so text already read succeeds even with
  // a zero timeout.
  while (into.find(text) == std::string::npos) {
    const int64_t left = deadline - NowMs();
    if (fd < 0 || left <= 0) return false;
    if (os::ReadFor(fd, into, left) == os::ReadState::kEnd) return false;
  }
  return true;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvVars& env, ErrorOutput error) {
  if (argv.empty()) return;
  const os::Started started = os::Start(argv, env, error);
  pid_ = started.pid;
  outFd_ = started.outFd;
  errFd_ = started.errFd;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    Signal(SIGTERM);
    // Wait's optional is tested, not the code in it, so an exit code of 0 counts as ended.
    if (!Wait(kStopGraceMs)) {
      Kill();
      Reap(true);
    }
  }
  if (outFd_ >= 0) os::Close(outFd_);
  if (errFd_ >= 0) os::Close(errFd_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  if (!ReadUntil(outFd_, out_, "\n", timeoutMs)) return std::nullopt;
  const size_t end = out_.find('\n');
  std::string line = out_.substr(0, end);
  // Bytes after the newline stay for the next call: "1\n2\n" returns "1" and keeps "2\n". An
  // unfinished line also stays buffered.
  out_.erase(0, end + 1);
  return line;
}

bool ChildProcess::WaitForError(const std::string& text, int timeoutMs) {
  return ReadUntil(errFd_, err_, text, timeoutMs);
}

void ChildProcess::CloseOutput() {
  if (outFd_ >= 0) os::Close(outFd_);
  // Makes later reads fail at once and keeps the destructor from closing the descriptor twice.
  outFd_ = -1;
  out_.clear();
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && !reaped_ && signal != 0) os::Signal(pid_, signal);
}

void ChildProcess::Kill() {
  if (pid_ > 0 && !reaped_) os::Kill(pid_);
}

bool ChildProcess::Reap(bool block) {
  if (reaped_) return true;
  if (pid_ <= 0) return false;
  const std::optional<os::Ended> ended = os::Reap(pid_, block);
  if (!ended) return false;
  exitCode_ = ended->exitCode;
  endSignal_ = ended->signal;
  reaped_ = true;
  return true;
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  // Reap is tried before the clock, so a zero timeout still polls once.
  while (!Reap(false)) {
    if (pid_ <= 0 || NowMs() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Follows the shell's convention: an end by signal 9 gives 137.
  return endSignal_ != 0 ? 128 + endSignal_ : exitCode_;
}

ProcessResult ChildProcess::Stop(int signal) {
  ProcessResult result;
  if (pid_ <= 0) return result;
  Signal(signal);
  // A negative kStopKillAfterMs turns this forced kill off.
  if (signal != 0 && os::kStopKillAfterMs >= 0 && !Wait(os::kStopKillAfterMs)) Kill();
  // Output is read before the blocking Reap, since a child stuck writing to a full pipe would
  // never end.
  os::ReadToEnd(pid_, outFd_, errFd_, out_, err_);
  result.out = std::move(out_);
  result.err = std::move(err_);
  out_.clear();
  err_.clear();
  if (!Reap(true)) return result;
  result.exitStatus = exitCode_;
  result.signal = endSignal_;
  return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvVars& env) {
  ChildProcess child(argv, env);
  if (!child.Started()) return {};
  // Signal 0 sends nothing: Stop then only reads.
  return child.Stop(0);
}

std::string ToolPath(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? path : "";
}

}  // namespace test_support
