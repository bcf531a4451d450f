// Child processes through CreateProcessW with inherited pipe ends.
#include "support/win32/child_process.h"

#include <windows.h>

#include "platform/text.h"

namespace test_support {
namespace {

// A pipe whose write end the child inherits; false when it cannot be made.
bool MakePipe(HANDLE* read, HANDLE* write) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  if (!CreatePipe(read, write, &inherit, 0)) return false;
  SetHandleInformation(*read, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::u16string& arguments) {
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!MakePipe(&outRead, &outWrite)) return;
  if (!MakePipe(&errRead, &errWrite)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    return;
  }
  std::u16string command = u"\"" + platform::Utf8ToUtf16(program) + u"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION info{};
  const bool started = CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(command.data()), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &info);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  output_ = outRead;
  error_ = errRead;
  if (!started) return;
  CloseHandle(info.hThread);
  process_ = info.hProcess;
}

ChildProcess::~ChildProcess() {
  if (process_) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 5000);
    CloseHandle(process_);
  }
  if (output_) CloseHandle(output_);
  if (error_) CloseHandle(error_);
}

std::optional<std::string> ChildProcess::ReadLine() { return ReadLineFrom(output_); }

std::optional<std::string> ChildProcess::ReadErrorLine() { return ReadLineFrom(error_); }

std::optional<std::string> ChildProcess::ReadLineFrom(void* pipe) {
  if (!pipe) return std::nullopt;
  std::string line;
  char c;
  DWORD got = 0;
  bool any = false;
  while (ReadFile(pipe, &c, 1, &got, nullptr) && got == 1) {
    any = true;
    if (c == '\n') return line;
    if (c != '\r') line.push_back(c);
  }
  if (!any) return std::nullopt;
  return line;
}

std::optional<unsigned long> ChildProcess::Wait(unsigned long ms) {
  if (!process_ || WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(process_, &code)) return std::nullopt;
  return code;
}

}  // namespace test_support
