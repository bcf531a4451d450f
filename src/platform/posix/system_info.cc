// The POSIX SystemInfo. Linux has no separate kernel-number query, so both
// version questions are answered from uname; the numbers describe a kernel
// of the POSIX platform family, not an NT release. The system directory is that of the system's libraries.
#include "platform/system_info.h"

#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/per_thread.h"
#include "platform/posix/system_info_sources.h"
#include "platform/text.h"

namespace platform {
namespace {

// The UTF-8 form of `path`, kept per thread for the last path converted:
// "app_vr" asks with the same path at every event while it has no version.
const std::string& Utf8PathOf(const std::u16string& path) {
  struct Kept {
    std::u16string path;
    std::string utf8;
  };
  Kept& kept = PerThread<Kept>();
  if (!SameUnits(path, kept.path)) {
    std::string utf8 = Utf16ToUtf8(path);
    kept.path = path;
    kept.utf8 = std::move(utf8);
  }
  return kept.utf8;
}

class PosixSystemInfo : public SystemInfo {
 public:
  std::optional<OsVersion> GetOsVersion() override {
    const std::optional<KernelVersionNumbers> numbers = posix::UnameVersionNumbers();
    if (!numbers) return std::nullopt;
    return OsVersion{numbers->major, numbers->minor, numbers->build, kPlatformIdPosix,
                     kProductTypeWorkstation};
  }
  std::optional<KernelVersionNumbers> GetKernelVersionNumbers() override {
    return posix::UnameVersionNumbers();
  }
  std::optional<uint16_t> GetNativeArchitecture() override { return posix::UnameArchitecture(); }
  ScreenSize GetScreenSize() override {
    const posix::ScreenValues values = posix::ReadDisplayScreen();
    return ScreenSize{values.width, values.height};
  }
  int32_t GetLogicalDpiY() override { return posix::ReadDisplayScreen().dpiY; }
  std::u16string SystemDirectory() override { return u"/usr/lib"; }
  std::optional<FileVersionWords> GetFileVersion(const std::u16string& path) override {
    return posix::ReadElfFileVersion(Utf16ToUtf8(path));
  }
  // The identity cache keeps whether the file opened for reading too.
  std::optional<FileVersionWords> GetReadableFileVersion(const std::u16string& path) override {
    return posix::ReadElfFileVersion(Utf8PathOf(path));
  }
  std::unique_ptr<WirelessService> LoadWirelessService() override {
    return posix::LoadNetworkManagerWireless();
  }
};

}  // namespace

SystemInfo& SystemSystemInfo() {
  static PosixSystemInfo info;
  return info;
}

}  // namespace platform
