// posix_spawn with pipes on standard output and error; reads wait with
// poll against a deadline, so a silent child fails a test instead of
// hanging it.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

constexpr int kStopGraceMs = 5000;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// This process's environment with every variable of `env` replaced.
std::vector<std::string> ChildEnvironment(const EnvVars& env) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const auto& [name, value] : env) {
      if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=')
        replaced = true;
    }
    if (!replaced) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Appends what one read of `fd` gives; false at its end or on an error.
bool ReadSome(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  into.append(buffer, static_cast<size_t>(got));
  return true;
}

// Reads `fd` until `into` holds `text`; false on timeout or at its end.
bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  while (into.find(text) == std::string::npos) {
    const int64_t left = deadline - NowMs();
    if (fd < 0 || left <= 0) return false;
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
    if (!ReadSome(fd, into)) return false;
  }
  return true;
}

// Reads both descriptors (either may be -1) to their ends.
void ReadToEnd(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = (outFd >= 0) + (errFd >= 0);
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!ReadSome(fds[i].fd, *sinks[i])) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvVars& env,
                           ErrorOutput error) {
  int out[2];
  int err[2] = {-1, -1};
  if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return;
  if (error == ErrorOutput::kCapture && pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  std::vector<std::string> args(argv);
  std::vector<std::string> envStrings = ChildEnvironment(env);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(envStrings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (error == ErrorOutput::kCapture) {
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  outFd_ = out[0];
  if (err[1] >= 0) close(err[1]);
  errFd_ = err[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGTERM);
    if (!Wait(kStopGraceMs)) {
      kill(pid_, SIGKILL);
      Reap(true);
    }
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  if (!ReadUntil(outFd_, out_, "\n", timeoutMs)) return std::nullopt;
  const size_t end = out_.find('\n');
  std::string line = out_.substr(0, end);
  out_.erase(0, end + 1);
  return line;
}

bool ChildProcess::WaitForError(const std::string& text, int timeoutMs) {
  return ReadUntil(errFd_, err_, text, timeoutMs);
}

void ChildProcess::CloseOutput() {
  if (outFd_ >= 0) close(outFd_);
  outFd_ = -1;
  out_.clear();
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

bool ChildProcess::Reap(bool block) {
  if (reaped_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return false;
  status_ = status;
  reaped_ = true;
  return true;
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  while (!Reap(false)) {
    if (pid_ <= 0 || NowMs() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

ProcessResult ChildProcess::Stop(int signal) {
  ProcessResult result;
  if (pid_ <= 0) return result;
  Signal(signal);
  ReadToEnd(outFd_, errFd_, out_, err_);
  result.out = std::move(out_);
  result.err = std::move(err_);
  out_.clear();
  err_.clear();
  if (!Reap(true)) return result;
  result.exitStatus = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  result.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvVars& env) {
  ChildProcess child(argv, env);
  if (!child.Started()) return {};
  // Signal 0 checks for the child and sends nothing: Stop then only reads.
  return child.Stop(0);
}

std::string ToolPath(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? path : "";
}

}  // namespace test_support
