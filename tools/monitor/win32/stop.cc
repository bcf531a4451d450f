// Stop requests on Windows: Ctrl-C, Ctrl-Break and closing the console
// interrupt the listener from the console's control handler thread.
#include <windows.h>

#include <atomic>

#include "stop.h"

namespace inspect {
namespace {

std::atomic<platform::InspectionListener*> activeListener{nullptr};

BOOL WINAPI OnConsoleControl(DWORD) {
  platform::InspectionListener* listener = activeListener.load();
  if (!listener) return FALSE;
  listener->Interrupt();
  return TRUE;
}

}  // namespace

void InterruptOnStop(platform::InspectionListener* listener) {
  activeListener.store(listener);
  if (listener) SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
}

}  // namespace inspect
