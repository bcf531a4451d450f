// The tests' child processes on Windows (support/child_process.h):
// CreateProcessW with pipes on standard output and error; reads wait with
// PeekNamedPipe against a deadline, so a silent child fails a test instead
// of hanging it. A child is asked to end as a Windows program is asked (as
// taskkill without /F does): WM_CLOSE to its top-level windows, whatever
// the signal; a child without one, SIGKILL, or one that does not end is
// terminated. Exit statuses are the children's exit codes.
#include <io.h>
#include <windows.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "support/child_process.h"

namespace test_support {
namespace {

constexpr int kStopGraceMs = 5000;
// SIGKILL's number: Windows has no such signal, Signal takes it as "terminate".
constexpr int kKill = 9;
// Room for what a child writes while the test does not read, as a Linux
// pipe has.
constexpr DWORD kPipeBytes = 1 << 20;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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

// Reads `fd` until `into` holds `text`; false on timeout or at its end.
bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  while (into.find(text) == std::string::npos) {
    bool gotAny = false;
    if (fd < 0 || NowMs() >= deadline || !ReadSome(fd, into, false, &gotAny)) return false;
    if (!gotAny) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ReadToEndOf(int fd, std::string* into) {
  bool gotAny = false;
  while (fd >= 0 && ReadSome(fd, *into, true, &gotAny)) {
  }
}

// Reads both descriptors (either may be -1) to their ends.
void ReadToEnd(int outFd, int errFd, std::string& out, std::string& err) {
  std::thread errors(ReadToEndOf, errFd, &err);
  ReadToEndOf(outFd, &out);
  errors.join();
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

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvVars& env, ErrorOutput error) {
  if (argv.empty()) return;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead, outWrite, errRead = nullptr, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, kPipeBytes)) return;
  if (error == ErrorOutput::kCapture) {
    if (!CreatePipe(&errRead, &errWrite, &inherit, kPipeBytes)) {
      CloseHandle(outRead);
      CloseHandle(outWrite);
      return;
    }
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  } else {
    errWrite = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                           nullptr);
  }
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE input =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::wstring commandLine;
  for (const auto& arg : argv) commandLine += (commandLine.empty() ? L"" : L" ") + Quote(Widen(arg));
  std::wstring block = EnvironmentBlock(env);
  PROCESS_INFORMATION started{};
  const bool ok = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                 block.data(), nullptr, &startup, &started);
  CloseHandle(outWrite);
  if (errWrite != INVALID_HANDLE_VALUE) CloseHandle(errWrite);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  outFd_ = _open_osfhandle(reinterpret_cast<intptr_t>(outRead), 0);
  errFd_ = errRead ? _open_osfhandle(reinterpret_cast<intptr_t>(errRead), 0) : -1;
  if (!ok) return;
  CloseHandle(started.hThread);
  pid_ = static_cast<pid_t>(started.dwProcessId);
  std::lock_guard<std::mutex> hold(childrenLock);
  children[pid_] = started.hProcess;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    Signal(SIGTERM);
    if (!Wait(kStopGraceMs)) {
      Signal(kKill);
      Reap(true);
    }
  }
  if (outFd_ >= 0) _close(outFd_);
  if (errFd_ >= 0) _close(errFd_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  if (!ReadUntil(outFd_, out_, "\n", timeoutMs)) return std::nullopt;
  const size_t end = out_.find('\n');
  std::string line = out_.substr(0, end);
  out_.erase(0, end + 1);
  return line;
}

bool ChildProcess::WaitForError(const std::string& text, int timeoutMs) {
  return ReadUntil(errFd_, err_, text, timeoutMs);
}

void ChildProcess::CloseOutput() {
  if (outFd_ >= 0) _close(outFd_);
  outFd_ = -1;
  out_.clear();
}

void ChildProcess::Signal(int signal) {
  if (pid_ <= 0 || reaped_ || signal == 0) return;
  const HANDLE process = ChildOf(pid_);
  CloseRequest request{static_cast<DWORD>(pid_)};
  if (signal != kKill) EnumWindows(CloseWindowOf, reinterpret_cast<LPARAM>(&request));
  if (request.windows == 0 && process) TerminateProcess(process, 128 + signal);
}

bool ChildProcess::Reap(bool block) {
  if (reaped_) return true;
  const HANDLE process = pid_ > 0 ? ChildOf(pid_) : nullptr;
  if (!process) return false;
  if (WaitForSingleObject(process, block ? INFINITE : 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  status_ = static_cast<int>(code);
  reaped_ = true;
  std::lock_guard<std::mutex> hold(childrenLock);
  children.erase(pid_);
  CloseHandle(process);
  return true;
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  while (!Reap(false)) {
    if (pid_ <= 0 || NowMs() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

ProcessResult ChildProcess::Stop(int signal) {
  ProcessResult result;
  if (pid_ <= 0) return result;
  Signal(signal);
  // A child asked by WM_CLOSE that does not end in time is terminated.
  if (signal != 0 && !Wait(kStopGraceMs * 4)) Signal(kKill);
  ReadToEnd(outFd_, errFd_, out_, err_);
  result.out = std::move(out_);
  result.err = std::move(err_);
  out_.clear();
  err_.clear();
  if (!Reap(true)) return result;
  result.exitStatus = status_;
  return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvVars& env) {
  ChildProcess child(argv, env);
  if (!child.Started()) return {};
  // Signal 0 asks nothing: Stop then only reads.
  return child.Stop(0);
}

std::string ToolPath(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? path : "";
}

}  // namespace test_support
