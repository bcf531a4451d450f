// A scripted SystemInfo: every answer is a public field, every failure a
// switch, and every question is counted, so tests can show which questions
// a collector asked (or never asked).
#ifndef TALLYHAWK_PLATFORM_TESTING_FAKE_SYSTEM_INFO_H
#define TALLYHAWK_PLATFORM_TESTING_FAKE_SYSTEM_INFO_H

#include <map>
#include <string>
#include <vector>

#include "platform/system_info.h"

namespace platform {

// The wireless world the fake service reports.
struct FakeWireless {
  struct Interface {
    std::string id;
    bool listFails = false;
    std::vector<WirelessNetwork> networks;
    // BSS list per SSID; an SSID without entry fails its BSS list read.
    std::map<std::string, std::vector<BssEntry>> bssBySsid;
  };
  bool libraryMissing = false;  // the service or one of its operations
  bool openFails = false;
  bool enumFails = false;
  std::vector<Interface> interfaces;
  // What the service's AnswerNumber gives (0: it cannot tell).
  uint64_t answerNumber = 0;

  int loads = 0;
  int opens = 0;
  int closes = 0;
  int listCalls = 0;
};

class FakeSystemInfo : public SystemInfo {
 public:
  std::optional<OsVersion> osVersion = OsVersion{10, 0, 19045, kPlatformIdNt, 1};
  std::optional<KernelVersionNumbers> kernelNumbers = KernelVersionNumbers{10, 0, 19045};
  std::optional<uint16_t> architecture = 9;
  int32_t screenWidth = 1920;
  int32_t screenHeight = 1080;
  int32_t dpiY = 96;
  std::u16string systemDirectory = u"/sys//dir";
  // Versions by path; a path without entry has no version.
  std::map<std::u16string, FileVersionWords> fileVersions;
  FakeWireless wireless;

  int osVersionCalls = 0;
  int kernelNumberCalls = 0;
  int architectureCalls = 0;
  int screenCalls = 0;
  int dpiCalls = 0;
  int systemDirectoryCalls = 0;
  std::vector<std::u16string> fileVersionPaths;

  std::optional<OsVersion> GetOsVersion() override;
  std::optional<KernelVersionNumbers> GetKernelVersionNumbers() override;
  std::optional<uint16_t> GetNativeArchitecture() override;
  ScreenSize GetScreenSize() override;
  int32_t GetLogicalDpiY() override;
  std::u16string SystemDirectory() override;
  std::optional<FileVersionWords> GetFileVersion(const std::u16string& path) override;
  std::unique_ptr<WirelessService> LoadWirelessService() override;
};

}  // namespace platform

#endif
