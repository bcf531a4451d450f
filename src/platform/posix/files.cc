// The POSIX file system: the XDG configuration folder ($XDG_CONFIG_HOME if
// set and absolute, else $HOME/.config), stat/open, mkdir with mode 0700,
// the executable from /proc/self/exe and this module's file from its link
// map.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/posix/native_path.h"
#include "platform/text.h"

namespace platform {
namespace {

// An environment variable that holds an absolute path; empty otherwise.
std::string AbsoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::string();
  return value;
}

std::string ReadLink(const char* link) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(link, buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Absolute form of a loader-given file name; the name itself if it cannot
// be resolved (the file was removed after loading).
std::string Resolve(const char* name) {
  char* resolved = realpath(name, nullptr);
  if (!resolved) return name;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

void ModuleAnchor() {}

class PosixFiles : public Files {
 public:
  std::u16string ConfigFolder() override {
    std::string folder = AbsoluteFromEnv("XDG_CONFIG_HOME");
    if (folder.empty()) {
      const std::string home = AbsoluteFromEnv("HOME");
      if (home.empty()) return std::u16string();
      folder = home + (home.back() == '/' ? ".config" : "/.config");
    }
    return Utf8ToUtf16(folder);
  }

  bool IsDirectory(const std::u16string& path) override {
    const auto native = posix::NativePath(path);
    struct stat info {};
    return native && stat(native->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  bool MakeDirectory(const std::u16string& path) override {
    const auto native = posix::NativePath(path);
    return native && mkdir(native->c_str(), 0700) == 0;
  }

  bool CanOpenForRead(const std::u16string& path) override {
    const auto native = posix::NativePath(path);
    if (!native) return false;
    const int fd = open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    const bool isFile = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    close(fd);
    return isFile;
  }

  // Read once and kept for the process, as the loader's own record of the
  // executable is: a later rename or replacement of the file does not move
  // it. An unknown path is asked again.
  std::u16string ExecutablePath() override {
    if (const std::u16string* kept = executable_.load(std::memory_order_acquire)) return *kept;
    const std::u16string path = Utf8ToUtf16(ReadLink("/proc/self/exe"));
    if (path.empty()) return path;
    auto* fresh = new std::u16string(path);  // never freed: used up to exit
    const std::u16string* expected = nullptr;
    if (!executable_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
      delete fresh;
      return *expected;
    }
    return *fresh;
  }

  // The link map names the file that holds ModuleAnchor: the shared module,
  // or (name "") the executable when the code is linked into it.
  std::u16string ModulePath() override {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&ModuleAnchor), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
        !map || !map->l_name || map->l_name[0] == '\0')
      return ExecutablePath();
    return Utf8ToUtf16(Resolve(map->l_name));
  }

 private:
  std::atomic<const std::u16string*> executable_{nullptr};
};

}  // namespace

Files& SystemFiles() {
  static PosixFiles files;
  return files;
}

}  // namespace platform
