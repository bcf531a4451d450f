// The host's string providers as the reporter holds them (not owned; set
// through ITallyhawk on the UI thread).
#ifndef TALLYHAWK_TRACKING_HOST_PROVIDERS_H
#define TALLYHAWK_TRACKING_HOST_PROVIDERS_H

#include "tallyhawk/host.h"

struct HostProviders {
  IStringProvider* excludedWindowListProvider = nullptr;
  IStringProvider* mainWindowListProvider = nullptr;
  IStringProvider* settingsFileNameProvider = nullptr;
};

#endif
