// Holder of the process's profile (INI) instance.
#include "platform/profile.h"

#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {
std::atomic<Profile*> installedProfile{nullptr};
}

Profile& GetProfile() {
  Profile* profile = installedProfile.load(std::memory_order_acquire);
  return profile ? *profile : SystemProfile();
}

void SetProfile(Profile* profile) { installedProfile.store(profile, std::memory_order_release); }

}  // namespace platform
