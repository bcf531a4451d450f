// Stop requests of the simulator on Windows: the console's Ctrl-C,
// Ctrl-Break and close events, and WM_CLOSE to its hidden top-level window
// (what taskkill without /F sends). Both arrive on threads of their own;
// they note the request and cancel a write of the main thread that is
// blocked on a full pipe, so the play can stop even when its reader stopped
// reading.
#include "sim/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

namespace sim {
namespace {

std::atomic<int> caught{0};
HANDLE mainThread = nullptr;

// False when a request was already noted: a second one during one long
// action ends the process at once.
bool Note(int signal) {
  int none = 0;
  if (!caught.compare_exchange_strong(none, signal)) return false;
  if (mainThread) CancelSynchronousIo(mainThread);
  return true;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM;
  return Note(signal) ? TRUE : FALSE;
}

LRESULT CALLBACK OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    if (!Note(SIGTERM)) ExitProcess(128 + SIGTERM);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The window and its message loop, for the process's life; `ready` is set
// once the window exists (or could not be made).
void RunStopWindow(HANDLE ready) {
  WNDCLASSW type{};
  type.lpfnWndProc = OnWindowMessage;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"tallyhawk-sim";
  RegisterClassW(&type);
  const std::wstring title = L"tallyhawk-sim " + std::to_wstring(GetCurrentProcessId());
  const HWND window = CreateWindowExW(0, type.lpszClassName, title.c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                      nullptr, type.hInstance, nullptr);
  SetEvent(ready);
  if (!window) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

}  // namespace

void CatchStopSignals() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Like a signal handler, the window is there before the play begins.
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ready) return;
  std::thread(RunStopWindow, ready).detach();
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
}

int StopSignal() { return caught.load(); }

// A console event ends the process as Ctrl-C ends a console program; a
// close request with the status a POSIX shell reports for SIGTERM.
void DieBy(int signal) {
  ExitProcess(signal == SIGTERM ? 128 + SIGTERM : static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void DieOfClosedOutput() { ExitProcess(ERROR_NO_DATA); }

}  // namespace sim
