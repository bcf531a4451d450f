// A child process for Windows tests: started from a command line with its
// standard output (and optionally its standard error) on pipes the test
// reads line by line; ended when the object goes.
#ifndef TALLYHAWK_TESTS_SUPPORT_WIN32_CHILD_PROCESS_H
#define TALLYHAWK_TESTS_SUPPORT_WIN32_CHILD_PROCESS_H

#include <optional>
#include <string>

namespace test_support {

class ChildProcess {
 public:
  // `program` is a file path in UTF-8; `arguments` follow it as they are.
  ChildProcess(const std::string& program, const std::u16string& arguments);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Terminates the process if it still runs.
  ~ChildProcess();

  bool Started() const { return process_ != nullptr; }
  // The next line of standard output without its line end; nullopt at its end.
  std::optional<std::string> ReadLine();
  // The next line of standard error, the same way.
  std::optional<std::string> ReadErrorLine();
  // Waits up to `ms` for the process to end; its exit code, or nullopt.
  std::optional<unsigned long> Wait(unsigned long ms);

 private:
  static std::optional<std::string> ReadLineFrom(void* pipe);

  void* process_ = nullptr;
  void* output_ = nullptr;
  void* error_ = nullptr;
};

}  // namespace test_support

#endif
