// Stop requests of the simulator on Windows: Ctrl-C and Ctrl-Break arrive
// as SIGINT, a termination request as SIGTERM; the handler only stores the
// signal. Windows has no SIGPIPE: a write to a reader that went away fails.
#include "sim/stop_signals.h"

#include <csignal>
#include <cstdlib>

namespace sim {
namespace {

volatile std::sig_atomic_t caught = 0;

void Note(int signal) {
  if (caught == 0) caught = signal;
}

}  // namespace

void CatchStopSignals() {
  std::signal(SIGINT, Note);
  std::signal(SIGTERM, Note);
  std::signal(SIGBREAK, Note);
}

int StopSignal() { return caught; }

void DieBy(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace sim
