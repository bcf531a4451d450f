// The simulator's process on POSIX: mkdtemp for its folder, dup2 for the
// event stream.
#include "sim/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/text.h"

namespace sim {

void PrepareStandardStreams() {}

std::string MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tallyhawk-sim-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

std::u16string PathToUtf16(const std::string& path) { return platform::Utf8ToUtf16(path); }

std::FILE* SeparateEventStream() {
  std::fflush(stdout);
  const int events = dup(STDOUT_FILENO);
  if (events < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return stdout;
  std::FILE* stream = fdopen(events, "w");
  return stream ? stream : stdout;
}

bool OutputWentAway() { return errno == EPIPE; }

}  // namespace sim
