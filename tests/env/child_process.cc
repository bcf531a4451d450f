// posix_spawn with a pipe on standard output; SIGTERM, then SIGKILL after a
// bounded wait, on destruction.
#include "env/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// Starts a child with its standard output on a pipe and reads it back by line, each wait bounded
// by a deadline on the steady clock. The constructor leaves pid_ at -1 when the pipe or the spawn
// fails. ReadLine takes lines out of pending_ and refills it from the pipe; Wait reaps the child
// and sets exited_, which tells the destructor not to signal a process id that is no longer the
// child's.
extern char** environ;

namespace env_test {
namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extraEnv) {
  int pipeFds[2];
  // Close-on-exec keeps the original pipe ends out of the child, which gets only the copy made on
  // its standard output.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> envStrings(extraEnv);
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // Pointers are taken once the strings are complete; growing envStrings after this would leave
  // them dangling.
  for (const auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, read would never report the end of output.
  close(pipeFds[1]);
  output_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGTERM);
    if (!Wait(5000)) {
      kill(pid_, SIGKILL);
      Wait(5000);
    }
  }
  if (output_ >= 0) close(output_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  while (true) {
    const size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0 || output_ < 0) return std::nullopt;
    pollfd fd{output_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check above ends the
    // loop.
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return std::nullopt;
  const int64_t deadline = NowMs() + timeoutMs;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      // A child ended by a signal gives 128 plus its number, as shells do: SIGTERM, 15, gives 143.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (done < 0 || NowMs() >= deadline) return std::nullopt;
    pollfd none{-1, 0, 0};
    // With no descriptors to watch, poll is just a 10 ms sleep between checks.
    poll(&none, 0, 10);
  }
}

}  // namespace env_test
