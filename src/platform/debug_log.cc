// The debug log's destination is chosen once from TALLYHAWK_LOG; a test sink
// replaces it. One mutex orders every line and guards the keys of Once.
#include "platform/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace platform::debug_log {
namespace {

struct LogState {
  std::mutex lock;
  bool configured = false;    // guarded by lock
  std::FILE* file = nullptr;  // guarded by lock; stderr or our own file
  Sink sink;                  // guarded by lock
  std::set<std::string, std::less<>> seen;  // guarded by lock
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: used by the worker up to exit
  return *state;
}

// Caller holds state.lock.
void Configure(LogState& state) {
  if (state.configured) return;
  state.configured = true;
  const char* where = std::getenv("TALLYHAWK_LOG");
  if (where == nullptr || *where == '\0') return;
  const std::string_view target(where);
  state.file = target == "stderr" ? stderr : std::fopen(where, "a");
}

// Caller holds state.lock.
void WriteLocked(LogState& state, std::string_view text) {
  if (state.sink) {
    state.sink(text);
    return;
  }
  Configure(state);
  if (state.file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), state.file);
  std::fputc('\n', state.file);
  std::fflush(state.file);
}

}  // namespace

bool Enabled() {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  Configure(state);
  return state.sink || state.file != nullptr;
}

void Line(std::string_view text) {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  WriteLocked(state, text);
}

void Once(std::string_view key, std::string_view text) {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.seen.emplace(key).second) return;
  WriteLocked(state, text);
}

void SetSinkForTesting(Sink sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.sink = std::move(sink);
  state.seen.clear();
  if (state.file != nullptr && state.file != stderr) std::fclose(state.file);
  state.file = nullptr;
  state.configured = false;
}

}  // namespace platform::debug_log
