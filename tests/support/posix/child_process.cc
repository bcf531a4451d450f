// The POSIX part of the child-process helper: posix_spawn with pipes on
// standard output and error, reads that wait with poll, signals by kill,
// children collected by waitpid.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "support/child_process_platform.h"

// Start hands the caller a pid and the reading ends of the pipes; the caller passes these back to
// the read, signal and collect functions and closes the descriptors itself. Nothing is remembered
// here between calls. Once Reap has returned a result the pid is no longer the child's, so it must
// not be signalled or reaped again.
extern char** environ;

namespace test_support::os {
namespace {

// This process's environment with every variable of `env` replaced.
std::vector<std::string> ChildEnvironment(const EnvVars& env) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const auto& [name, value] : env) {
      // The '=' check makes the whole name match: "PATH" does not replace "PATHEXT=x", whose
      // character 4 is 'E'.
      if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=')
        replaced = true;
    }
    if (!replaced) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers borrow from `strings`, which must stay alive and unchanged until the spawn; the
// final null ends the array.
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

}  // namespace

// A signalled child's pipes end when it does; Stop reads them to the end.
const int kStopKillAfterMs = -1;

Started Start(const std::vector<std::string>& argv, const EnvVars& env, ChildProcess::ErrorOutput error) {
  Started started;
  int out[2];
  int err[2] = {-1, -1};
  // Close-on-exec keeps these descriptors out of every spawned program; the child keeps only the
  // dup2 copies, which lack the flag. A stray writing end in another child would delay the end of
  // output.
  if (pipe2(out, O_CLOEXEC) != 0) return started;
  if (error == ChildProcess::ErrorOutput::kCapture && pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return started;
  }
  std::vector<std::string> args(argv);
  std::vector<std::string> envStrings = ChildEnvironment(env);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(envStrings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (error == ChildProcess::ErrorOutput::kCapture) {
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // A failed spawn still returns the open reading ends, so they need closing even when pid is -1.
  if (posix_spawn(&started.pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) started.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a writing end, its own reads would never reach the end.
  close(out[1]);
  started.outFd = out[0];
  if (err[1] >= 0) close(err[1]);
  started.errFd = err[0];
  return started;
}

ReadState ReadFor(int fd, std::string& into, int64_t waitMs) {
  pollfd readable{fd, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(waitMs)) <= 0) return ReadState::kNothing;
  return ReadSome(fd, into) ? ReadState::kGot : ReadState::kEnd;
}

// Polls both pipes together, since a child blocked on one full pipe would never finish the other.
void ReadToEnd(pid_t, int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = (outFd >= 0) + (errFd >= 0);
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!ReadSome(fds[i].fd, *sinks[i])) {
        // poll skips negative descriptors, so this retires the slot.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

void Close(int fd) { close(fd); }

void Signal(pid_t pid, int signal) { kill(pid, signal); }

void Kill(pid_t pid) { kill(pid, SIGKILL); }

std::optional<Ended> Reap(pid_t pid, bool block) {
  int status = 0;
  if (waitpid(pid, &status, block ? 0 : WNOHANG) != pid) return std::nullopt;
  // Exit status 3 gives {3, 0}; death by SIGKILL gives {-1, 9}.
  if (WIFEXITED(status)) return Ended{WEXITSTATUS(status), 0};
  return Ended{-1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

}  // namespace test_support::os
