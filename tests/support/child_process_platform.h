// What each platform supplies to the shared child-process logic
// (child_process.cc): starting a child with pipes, reading a pipe with a
// bound, signalling, killing and collecting it. Defined in posix/ or win32/.
#ifndef TALLYHAWK_TESTS_SUPPORT_CHILD_PROCESS_PLATFORM_H
#define TALLYHAWK_TESTS_SUPPORT_CHILD_PROCESS_PLATFORM_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace test_support::os {

struct Started {
  pid_t pid = -1;  // -1 when the child could not be started
  int outFd = -1;  // reading ends of its standard output and error; -1 for none
  int errFd = -1;
};
Started Start(const std::vector<std::string>& argv, const EnvVars& env, ChildProcess::ErrorOutput error);

enum class ReadState { kGot, kNothing, kEnd };
// Appends what `fd` gives within `waitMs`: kNothing when nothing came,
// kEnd at its end or on an error.
ReadState ReadFor(int fd, std::string& into, int64_t waitMs);
// Reads both descriptors (either may be -1) of child `pid` to their ends;
// on Windows, until the child has ended and they hold nothing more.
void ReadToEnd(pid_t pid, int outFd, int errFd, std::string& out, std::string& err);
void Close(int fd);

void Signal(pid_t pid, int signal);
void Kill(pid_t pid);

struct Ended {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
};
// The child's end once it has ended (waiting for it when `block`), or nullopt.
std::optional<Ended> Reap(pid_t pid, bool block);

// How long Stop waits for a signalled child to end before killing it; -1
// when the ends of its pipes tell instead.
extern const int kStopKillAfterMs;

}  // namespace test_support::os

#endif
