// fork/exec with pipes for the scenario tests.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace e2e {
namespace {

// Starts a child with its standard output and error redirected into two pipes, collects what it
// writes and reaps it. RunProcess does this in one go. BackgroundProcess spreads it over several
// calls: the waits add what they read to out_ and err_, and the ending calls put that text before
// the rest. An ending call also sets pid_ to -1, after which another returns a default result.
struct Pipes {
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
};

pid_t Spawn(const std::vector<std::string>& argv, const EnvVars& env, Pipes& pipes) {
  // Close-on-exec keeps the original pipe ends out of the child's program; the copies made by dup2
  // lack the flag and stay open.
  if (pipe2(pipes.out, O_CLOEXEC) != 0 || pipe2(pipes.err, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipes.out[1], STDOUT_FILENO);
    dup2(pipes.err[1], STDERR_FILENO);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit skips the exit handlers and stream buffers copied from the parent. A failed exec shows
    // as exit status 127.
    _exit(127);
  }
  // While the parent held a write end, its reads would never reach the end.
  close(pipes.out[1]);
  close(pipes.err[1]);
  return pid;
}

// Reads both descriptors to their ends.
void ReadAll(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[4096];
  // Both pipes are watched together, since a child blocked on one full pipe would never close the
  // other.
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report POLLHUP without POLLIN, and the read must still happen to see the
      // end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // poll ignores negative descriptors.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

void ReadTo(int fd, std::string& sink) {
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) sink.append(buffer, static_cast<size_t>(n));
}

void Reap(pid_t pid, ProcessResult& result) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return;
  // Exit code 3 gives 3 and signal 0; death by SIGTERM gives -1 and SIGTERM.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Reads `fd` into `got` until `text` appears in it; false when `fd` ends first.
bool ReadUntil(int fd, std::string& got, const std::string& text) {
  char buffer[1024];
  // Searching all the text so far also finds a match split across two reads.
  while (got.find(text) == std::string::npos) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvVars& env) {
  ProcessResult result;
  Pipes pipes;
  const pid_t pid = Spawn(argv, env, pipes);
  if (pid < 0) return result;
  ReadAll(pipes.out[0], pipes.err[0], result.out, result.err);
  close(pipes.out[0]);
  close(pipes.err[0]);
  Reap(pid, result);
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const EnvVars& env) {
  Pipes pipes;
  pid_ = Spawn(argv, env, pipes);
  outFd_ = pipes.out[0];
  errFd_ = pipes.err[0];
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ > 0) Stop();
}

bool BackgroundProcess::WaitForError(const std::string& text) { return ReadUntil(errFd_, err_, text); }

bool BackgroundProcess::WaitForOutput(const std::string& text) { return ReadUntil(outFd_, out_, text); }

ProcessResult BackgroundProcess::CloseOutputAndWait() {
  ProcessResult result;
  if (pid_ <= 0) return result;
  // With no reader left, the child's next write to standard output fails or raises SIGPIPE.
  close(outFd_);
  ReadTo(errFd_, result.err);
  result.out = out_;
  result.err = err_ + result.err;
  close(errFd_);
  Reap(pid_, result);
  pid_ = -1;
  return result;
}

ProcessResult BackgroundProcess::Stop(int signal) {
  ProcessResult result;
  if (pid_ <= 0) return result;
  kill(pid_, signal);
  ReadAll(outFd_, errFd_, result.out, result.err);
  result.out = out_ + result.out;
  result.err = err_ + result.err;
  close(outFd_);
  close(errFd_);
  Reap(pid_, result);
  pid_ = -1;
  return result;
}

std::string ToolPath(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? path : "";
}

}  // namespace e2e
