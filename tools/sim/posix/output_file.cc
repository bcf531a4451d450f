// The picture's file: checked before the play, written after it.
#include "sim/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

// Holds one descriptor from the check before the play to the final write, and takes back a
// creation that was not completed. Open tells a file it made from one already there, and that flag
// decides whether Discard or a failed Write unlinks the path. A negative descriptor means nothing
// is held, so Discard after Write does nothing.
void OutputFile::Discard() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  if (made_) unlink(path_.c_str());
}

bool OutputFile::Open(const std::string& path, std::string* error) {
  path_ = path;
  // O_EXCL fails on an existing path, which is how made_ learns who created the file; neither open
  // truncates.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  made_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ >= 0) return true;
  *error = "cannot write " + path + ": " + std::strerror(errno);
  return false;
}

bool OutputFile::Write(const std::string& text, std::string* error) {
  struct stat info {};
  bool written = fd_ >= 0 && fstat(fd_, &info) == 0;
  if (written && S_ISREG(info.st_mode)) written = ftruncate(fd_, 0) == 0;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  // Saved before close, which can overwrite errno.
  const int reason = errno;
  if (fd_ >= 0 && close(fd_) != 0) written = false;
  fd_ = -1;
  if (written) return true;
  *error = "cannot write " + path_ + ": " + std::strerror(reason);
  if (made_) unlink(path_.c_str());
  return false;
}

}  // namespace sim
