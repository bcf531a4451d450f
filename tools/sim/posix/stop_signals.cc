// Signal handling of the simulator: the handler only stores the signal.
#include "sim/stop_signals.h"

#include <signal.h>

#include <cstdlib>
#include <initializer_list>

namespace sim {
namespace {

volatile sig_atomic_t caught = 0;

void Note(int signal) {
  if (caught == 0) caught = signal;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write blocked on a full pipe returns, so the play can
  // stop even when its reader stopped reading. SA_RESETHAND: the play stops
  // only between two actions, so a second signal during one long action
  // ends the process at once.
  action.sa_flags = SA_RESETHAND;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int StopSignal() { return caught; }

void DieBy(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  std::_Exit(128 + signal);
}

void DieOfClosedOutput() { DieBy(SIGPIPE); }

}  // namespace sim
