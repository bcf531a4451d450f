// A file the simulator writes after playing (the picture), opened before
// playing so that a path that cannot be written is refused before any
// event is printed. A run that does not finish removes the file if it made
// it, and leaves a file that was there as it was.
#ifndef TALLYHAWK_TOOLS_SIM_OUTPUT_FILE_H
#define TALLYHAWK_TOOLS_SIM_OUTPUT_FILE_H

#include <string>

namespace sim {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Discard(); }

  // Closes; a file made by Open and never written is removed.
  void Discard();

  // Opens `path` for writing without changing it; false with the reason in
  // `error` (a folder, no permission, a missing parent folder).
  bool Open(const std::string& path, std::string* error);
  // Replaces the content with `text` (a regular file is emptied first; a
  // device or pipe is written as it is) and closes; false with `error` set.
  bool Write(const std::string& text, std::string* error);

 private:
  std::string path_;
  int fd_ = -1;
  bool made_ = false;  // Open created the file
};

}  // namespace sim

#endif
