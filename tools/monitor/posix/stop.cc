// Stop requests on POSIX: SIGINT and SIGTERM interrupt the listener from the
// signal handler; SIGPIPE is ignored, so a write to a reader that went away
// fails instead of killing the tool.
#include <signal.h>

#include "stop.h"

namespace inspect {
namespace {

platform::InspectionListener* activeListener = nullptr;

void OnStopSignal(int) {
  if (activeListener) activeListener->Interrupt();
}

}  // namespace

void InterruptOnStop(platform::InspectionListener* listener) {
  activeListener = listener;
  if (!listener) return;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace inspect
