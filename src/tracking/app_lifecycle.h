// App in/out, visits and activation from main windows shown and hidden,
// and the start stamps and session id they produce. UI thread only.
#ifndef TALLYHAWK_TRACKING_APP_LIFECYCLE_H
#define TALLYHAWK_TRACKING_APP_LIFECYCLE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>

#include "tracking/event_poster.h"
#include "tracking/host_providers.h"
#include "tracking/process_state.h"

class AppLifecycle {
 public:
  // `providers` is the reporter's own record, read anew at every test;
  // `process` holds the values kept once per process and outlives this;
  // `armRescanTimer` arms the one-second rescan.
  AppLifecycle(EventPoster& poster, const HostProviders& providers,
               tracking::ProcessState& process, std::function<void()> armRescanTimer);

  // Host event kinds 1 and 2; `object` may be null or refuse IHostElement.
  void OnWindowShown(IUnknown* object);
  void OnWindowHidden(IUnknown* object);

  const std::u16string& coldStartStamp() const;
  const std::u16string& warmStartStamp() const;
  const std::u16string& sessionId() const;
  // Moves whenever the stamps or the session id may have changed.
  uint64_t stringsVersion() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

#endif
