// The Windows part of the child-process helper: CreateProcessW with pipes
// on standard output and error, reads that peek at the pipe. A child is
// asked to end as a Windows program is asked (as taskkill without /F does):
// WM_CLOSE to its top-level windows, whatever the signal; a child without
// one, SIGKILL, or one that does not end is terminated. Exit statuses are
// the children's exit codes.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/child_process_platform.h"

namespace test_support::os {
namespace {

// SIGKILL's number: Windows has no such signal, Signal takes it as "terminate".
constexpr int kKill = 9;
// Room for what a child writes while the test does not read, as a Linux
// pipe has.
constexpr DWORD kPipeBytes = 1 << 20;

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// One argument as CommandLineToArgvW and the C runtime split it back.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    quoted.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    quoted += c;
  }
  quoted.append(slashes * 2, L'\\');
  return quoted + L"\"";
}

// This process's environment with `env` set over it, as CreateProcessW
// takes it: NAME=value entries, each NUL-ended, then one more NUL.
std::wstring EnvironmentBlock(const EnvVars& env) {
  std::map<std::wstring, std::wstring, bool (*)(const std::wstring&, const std::wstring&)> entries(
      [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
  wchar_t* current = GetEnvironmentStringsW();
  for (const wchar_t* entry = current; entry && *entry; entry += wcslen(entry) + 1) {
    const std::wstring text(entry);
    const size_t equals = text.find(L'=', 1);
    if (equals != std::wstring::npos) entries[text.substr(0, equals)] = text.substr(equals + 1);
  }
  if (current) FreeEnvironmentStringsW(current);
  for (const auto& [name, value] : env) entries[Widen(name)] = Widen(value);
  std::wstring block;
  for (const auto& [name, value] : entries) block += name + L"=" + value + L'\0';
  return block + L'\0';
}

// The process handles of the children not yet reaped, by process id.
std::mutex childrenLock;
std::map<pid_t, HANDLE> children;  // guarded by childrenLock

HANDLE ChildOf(pid_t pid) {
  std::lock_guard<std::mutex> hold(childrenLock);
  const auto found = children.find(pid);
  return found == children.end() ? nullptr : found->second;
}

HANDLE PipeOf(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Appends what `fd` holds now (waiting for none when `wait` is false);
// false at its end or on an error.
bool ReadSome(int fd, std::string& into, bool wait, bool* gotAny) {
  *gotAny = false;
  DWORD available = 0;
  if (!wait) {
    if (!PeekNamedPipe(PipeOf(fd), nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
  }
  char buffer[4096];
  const int got = _read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  into.append(buffer, static_cast<size_t>(got));
  *gotAny = true;
  return true;
}

struct CloseRequest {
  DWORD pid;
  int windows = 0;  // top-level windows of the child that were asked
};

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM request) {
  auto* asked = reinterpret_cast<CloseRequest*>(request);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == asked->pid && PostMessageW(window, WM_CLOSE, 0, 0)) ++asked->windows;
  return TRUE;
}

// The attribute list that names the only handles a child inherits; null
// attributes() when the system would not make one (the child then inherits
// every inheritable handle).
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE>& handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list);
      return;
    }
    list_ = list;
  }
  ~InheritList() {
    if (list_) DeleteProcThreadAttributeList(list_);
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST attributes() const { return list_; }

 private:
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

// WM_CLOSE asks; a child that has not ended this long after it is killed.
const int kStopKillAfterMs = 20000;

Started Start(const std::vector<std::string>& argv, const EnvVars& env, ChildProcess::ErrorOutput error) {
  Started started;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead, outWrite, errRead = nullptr, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, kPipeBytes)) return started;
  if (error == ChildProcess::ErrorOutput::kCapture) {
    if (!CreatePipe(&errRead, &errWrite, &inherit, kPipeBytes)) {
      CloseHandle(outRead);
      CloseHandle(outWrite);
      return started;
    }
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  } else {
    errWrite = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                           nullptr);
  }
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE input =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = outWrite;
  startup.StartupInfo.hStdError = errWrite;
  // The child inherits its three standard handles and nothing else: not this
  // process's own output (a process the child leaves behind would hold the
  // test's output open), nor the pipes another thread makes for its child
  // meanwhile.
  std::vector<HANDLE> inherited;
  for (const HANDLE handle : {input, outWrite, errWrite})
    if (handle != INVALID_HANDLE_VALUE) inherited.push_back(handle);
  InheritList list(inherited);
  if (list.attributes()) startup.lpAttributeList = list.attributes();
  std::wstring commandLine;
  for (const auto& arg : argv) commandLine += (commandLine.empty() ? L"" : L" ") + Quote(Widen(arg));
  std::wstring block = EnvironmentBlock(env);
  PROCESS_INFORMATION process{};
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (list.attributes() ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const bool ok = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, block.data(), nullptr,
                                 &startup.StartupInfo, &process);
  CloseHandle(outWrite);
  if (errWrite != INVALID_HANDLE_VALUE) CloseHandle(errWrite);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  started.outFd = _open_osfhandle(reinterpret_cast<intptr_t>(outRead), 0);
  started.errFd = errRead ? _open_osfhandle(reinterpret_cast<intptr_t>(errRead), 0) : -1;
  if (!ok) return started;
  CloseHandle(process.hThread);
  started.pid = static_cast<pid_t>(process.dwProcessId);
  std::lock_guard<std::mutex> hold(childrenLock);
  children[started.pid] = process.hProcess;
  return started;
}

// Peeks first, so that a read never blocks; nothing there costs a nap of
// a millisecond at most.
ReadState ReadFor(int fd, std::string& into, int64_t waitMs) {
  bool gotAny = false;
  if (!ReadSome(fd, into, false, &gotAny)) return ReadState::kEnd;
  if (gotAny) return ReadState::kGot;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(1, waitMs)));
  return ReadState::kNothing;
}

// A pipe ends only when every holder of its writing end has closed it, and
// under Wine the desktop's explorer.exe, when the child starts it, holds the
// child's standard error for as long as the desktop has users (this test
// among them). So the output ends with the child: once it has ended, what it
// wrote is in the pipes, and passes that find nothing more for a moment
// finish.
void ReadToEnd(pid_t pid, int outFd, int errFd, std::string& out, std::string& err) {
  constexpr auto kQuietAfterEnd = std::chrono::milliseconds(100);
  const HANDLE process = ChildOf(pid);
  int fds[2] = {outFd, errFd};
  std::string* sinks[2] = {&out, &err};
  std::optional<std::chrono::steady_clock::time_point> quietSince;
  for (;;) {
    const bool ended = !process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    bool gotAny = false;
    for (int i = 0; i < 2; ++i) {
      bool got = false;
      if (fds[i] >= 0 && !ReadSome(fds[i], *sinks[i], false, &got)) fds[i] = -1;
      gotAny = gotAny || got;
    }
    if (fds[0] < 0 && fds[1] < 0) return;
    if (!ended || gotAny) {
      quietSince.reset();
    } else if (!quietSince) {
      quietSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - *quietSince >= kQuietAfterEnd) {
      return;
    }
    if (!gotAny) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Close(int fd) { _close(fd); }

void Signal(pid_t pid, int signal) {
  const HANDLE process = ChildOf(pid);
  CloseRequest request{static_cast<DWORD>(pid)};
  if (signal != kKill) EnumWindows(CloseWindowOf, reinterpret_cast<LPARAM>(&request));
  if (request.windows == 0 && process) TerminateProcess(process, 128 + signal);
}

void Kill(pid_t pid) { Signal(pid, kKill); }

std::optional<Ended> Reap(pid_t pid, bool block) {
  const HANDLE process = ChildOf(pid);
  if (!process) return std::nullopt;
  if (WaitForSingleObject(process, block ? INFINITE : 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  std::lock_guard<std::mutex> hold(childrenLock);
  children.erase(pid);
  CloseHandle(process);
  return Ended{static_cast<int>(code), 0};
}

}  // namespace test_support::os
