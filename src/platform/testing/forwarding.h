// One forwarding wrapper per platform facility: every call goes to a target
// (by default the instance installed when the wrapper is made), so a test
// double overrides only the calls it changes and inherits the rest. The
// target is not owned and must outlive the wrapper.
#ifndef TALLYHAWK_PLATFORM_TESTING_FORWARDING_H
#define TALLYHAWK_PLATFORM_TESTING_FORWARDING_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/monitor_transport.h"
#include "platform/profile.h"
#include "platform/system_info.h"
#include "platform/thread_timers.h"

namespace platform {

class ForwardingClock : public Clock {
 public:
  // The default target is looked up once, here, and not on every call. When the wrapper is later
  // installed itself, a lookup per call would return the wrapper and recurse without end.
  explicit ForwardingClock(Clock* target = nullptr) : target_(target ? *target : GetClock()) {}
  int64_t NowMs() override { return target_.NowMs(); }
  uint32_t TickCount() override { return target_.TickCount(); }
  // Forwarded on its own, so a double that overrides only TickCount still hands out the target's
  // coarse ticks. Override both when the two must agree.
  uint32_t CoarseTickCount() override { return target_.CoarseTickCount(); }
  void SleepMs(uint32_t ms) override { target_.SleepMs(ms); }

 protected:
  Clock& target_;
};

class ForwardingFiles : public Files {
 public:
  // Build the wrapper before installing it, so that the default picks up the earlier instance.
  // ScopedConfigFolder gets this order by declaring its files member ahead of the installer.
  explicit ForwardingFiles(Files* target = nullptr) : target_(target ? *target : GetFiles()) {}
  std::u16string ConfigFolder() override { return target_.ConfigFolder(); }
  bool IsDirectory(const std::u16string& path) override { return target_.IsDirectory(path); }
  bool MakeDirectory(const std::u16string& path) override { return target_.MakeDirectory(path); }
  bool CanOpenForRead(const std::u16string& path) override { return target_.CanOpenForRead(path); }
  std::u16string ExecutablePath() override { return target_.ExecutablePath(); }
  std::u16string ModulePath() override { return target_.ModulePath(); }

 protected:
  Files& target_;
};

class ForwardingProfile : public Profile {
 public:
  explicit ForwardingProfile(Profile* target = nullptr)
      : target_(target ? *target : GetProfile()) {}
  // Integer and string reads reach the target separately. A double that fakes a setting by
  // overriding GetString leaves GetInt reading the target's value, so it has to override both if
  // callers use both.
  int32_t GetInt(const std::u16string& path, const std::u16string& section,
                 const std::u16string& key, int32_t defaultValue) override {
    return target_.GetInt(path, section, key, defaultValue);
  }
  std::u16string GetString(const std::u16string& path, const std::u16string& section,
                           const std::u16string& key, const std::u16string& defaultValue,
                           size_t maxUnits) override {
    return target_.GetString(path, section, key, defaultValue, maxUnits);
  }
  // The whole batch goes down in one call, which leaves it to the target whether a failure keeps
  // every entry out.
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override {
    return target_.WriteStrings(path, entries);
  }
  void RemoveStaleTemporaries(const std::u16string& path) override {
    target_.RemoveStaleTemporaries(path);
  }

 protected:
  Profile& target_;
};

class ForwardingSystemInfo : public SystemInfo {
 public:
  explicit ForwardingSystemInfo(SystemInfo* target = nullptr)
      : target_(target ? *target : GetSystemInfo()) {}
  // An empty optional passes through unchanged, so callers see the target's failure as it is, and
  // a double can stage one by returning nullopt.
  std::optional<OsVersion> GetOsVersion() override { return target_.GetOsVersion(); }
  std::optional<KernelVersionNumbers> GetKernelVersionNumbers() override {
    return target_.GetKernelVersionNumbers();
  }
  std::optional<uint16_t> GetNativeArchitecture() override { return target_.GetNativeArchitecture(); }
  ScreenSize GetScreenSize() override { return target_.GetScreenSize(); }
  int32_t GetLogicalDpiY() override { return target_.GetLogicalDpiY(); }
  std::u16string SystemDirectory() override { return target_.SystemDirectory(); }
  std::optional<FileVersionWords> GetFileVersion(const std::u16string& path) override {
    return target_.GetFileVersion(path);
  }
  // Ownership of the loaded service passes straight to the caller; the wrapper keeps no pointer to
  // it.
  std::unique_ptr<WirelessService> LoadWirelessService() override {
    return target_.LoadWirelessService();
  }

 protected:
  SystemInfo& target_;
};

class ForwardingInspectionTransport : public InspectionTransport {
 public:
  explicit ForwardingInspectionTransport(InspectionTransport* target = nullptr)
      : target_(target ? *target : GetInspectionTransport()) {}
  // The views are handed on without copying the text. A double that records messages must copy
  // them, since the caller's buffers need only last for the call.
  InspectionSendResult Send(std::u16string_view windowClass, std::u16string_view windowTitle,
                            uint32_t dataTag, std::string_view message) override {
    return target_.Send(windowClass, windowTitle, dataTag, message);
  }

 protected:
  InspectionTransport& target_;
};

class ForwardingThreadTimers : public ThreadTimers {
 public:
  explicit ForwardingThreadTimers(ThreadTimers* target = nullptr)
      : target_(target ? *target : GetThreadTimers()) {}
  // The id is the target's own and comes back unchanged, which is why Kill can pass it on without
  // a lookup table. A double that makes up its own ids in Set must override Kill as well.
  uintptr_t Set(uint32_t periodMs, TimerProc proc, void* context) override {
    return target_.Set(periodMs, proc, context);
  }
  void Kill(uintptr_t id) override { target_.Kill(id); }
  // The target invokes the callbacks itself, so they don't pass through the wrapper.
  void RunDue() override { target_.RunDue(); }
  int32_t NextDelayMs() override { return target_.NextDelayMs(); }

 protected:
  ThreadTimers& target_;
};

}  // namespace platform

#endif
