// CreateProcessW with pipes for the scenario tests on Windows. Stop asks a
// child to end as a Windows program is asked (as taskkill without /F does):
// WM_CLOSE to its top-level windows, whatever the signal; a child without
// one, or that does not end, is terminated.
#include "e2e/child_process.h"

#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace e2e {
namespace {

// How long a child asked to close may take before it is terminated.
constexpr DWORD kCloseWaitMs = 20000;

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

// The children this process started and has not reaped, by process id.
std::mutex childrenLock;
std::map<pid_t, HANDLE> children;  // guarded by childrenLock

HANDLE TakeChild(pid_t pid) {
  std::lock_guard<std::mutex> hold(childrenLock);
  const auto found = children.find(pid);
  if (found == children.end()) return nullptr;
  const HANDLE process = found->second;
  children.erase(found);
  return process;
}

HANDLE ChildOf(pid_t pid) {
  std::lock_guard<std::mutex> hold(childrenLock);
  const auto found = children.find(pid);
  return found == children.end() ? nullptr : found->second;
}

// Starts `argv` with its standard output and error on pipes, whose reading
// ends come back as C runtime descriptors; -1 on failure.
pid_t Spawn(const std::vector<std::string>& argv, const EnvVars& env, int* outFd, int* errFd) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  // Room for what a child writes while the test does not read, as a Linux
  // pipe has.
  constexpr DWORD kPipeBytes = 1 << 20;
  if (!CreatePipe(&outRead, &outWrite, &inherit, kPipeBytes)) return -1;
  if (!CreatePipe(&errRead, &errWrite, &inherit, kPipeBytes)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    return -1;
  }
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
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
  CloseHandle(errWrite);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!ok) {
    CloseHandle(outRead);
    CloseHandle(errRead);
    return -1;
  }
  CloseHandle(started.hThread);
  *outFd = _open_osfhandle(reinterpret_cast<intptr_t>(outRead), 0);
  *errFd = _open_osfhandle(reinterpret_cast<intptr_t>(errRead), 0);
  std::lock_guard<std::mutex> hold(childrenLock);
  children[static_cast<pid_t>(started.dwProcessId)] = started.hProcess;
  return static_cast<pid_t>(started.dwProcessId);
}

void ReadTo(int fd, std::string* sink) {
  char buffer[4096];
  for (int n; (n = _read(fd, buffer, sizeof buffer)) > 0;) sink->append(buffer, static_cast<size_t>(n));
}

// Reads both descriptors to their ends, each on a thread of its own.
void ReadAll(int outFd, int errFd, std::string& out, std::string& err) {
  std::thread errors(ReadTo, errFd, &err);
  ReadTo(outFd, &out);
  errors.join();
}

void Reap(pid_t pid, ProcessResult& result) {
  const HANDLE process = TakeChild(pid);
  if (!process) return;
  DWORD code = 0;
  if (WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code))
    result.exitStatus = static_cast<int>(code);
  CloseHandle(process);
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

// Reads `fd` into `got` until `text` appears in it; false when `fd` ends first.
bool ReadUntil(int fd, std::string& got, const std::string& text) {
  char buffer[1024];
  while (got.find(text) == std::string::npos) {
    const int n = _read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvVars& env) {
  ProcessResult result;
  int outFd = -1, errFd = -1;
  const pid_t pid = Spawn(argv, env, &outFd, &errFd);
  if (pid < 0) return result;
  ReadAll(outFd, errFd, result.out, result.err);
  _close(outFd);
  _close(errFd);
  Reap(pid, result);
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const EnvVars& env) {
  pid_ = Spawn(argv, env, &outFd_, &errFd_);
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ > 0) Stop();
}

bool BackgroundProcess::WaitForError(const std::string& text) { return ReadUntil(errFd_, err_, text); }

bool BackgroundProcess::WaitForOutput(const std::string& text) { return ReadUntil(outFd_, out_, text); }

ProcessResult BackgroundProcess::CloseOutputAndWait() {
  ProcessResult result;
  if (pid_ <= 0) return result;
  _close(outFd_);
  ReadTo(errFd_, &result.err);
  result.out = out_;
  result.err = err_ + result.err;
  _close(errFd_);
  Reap(pid_, result);
  pid_ = -1;
  return result;
}

ProcessResult BackgroundProcess::Stop(int) {
  ProcessResult result;
  if (pid_ <= 0) return result;
  const HANDLE process = ChildOf(pid_);
  CloseRequest request{static_cast<DWORD>(pid_)};
  EnumWindows(CloseWindowOf, reinterpret_cast<LPARAM>(&request));
  const DWORD grace = request.windows > 0 ? kCloseWaitMs : 0;
  if (process && WaitForSingleObject(process, grace) != WAIT_OBJECT_0) TerminateProcess(process, 1);
  ReadAll(outFd_, errFd_, result.out, result.err);
  result.out = out_ + result.out;
  result.err = err_ + result.err;
  _close(outFd_);
  _close(errFd_);
  Reap(pid_, result);
  pid_ = -1;
  return result;
}

std::string ToolPath(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? path : "";
}

}  // namespace e2e
