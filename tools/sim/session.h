// Plays a validated scenario against the reporter on virtual time. After
// every action that may post, the worker is drained before time moves or
// the next action runs, so the delivered stream is the same on every run;
// the worker's pauses move only its own timeline (WorkerTimeline). The
// session runs on the calling thread, which is the host's UI thread.
#ifndef TALLYHAWK_TOOLS_SIM_SESSION_H
#define TALLYHAWK_TOOLS_SIM_SESSION_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/thread_pool.h"
#include "fakehost/fake_framework.h"
#include "fakehost/fake_providers.h"
#include "fakehost/recording_channel.h"
#include "platform/testing/virtual_clock.h"
#include "sim/scan_record.h"
#include "sim/scenario.h"
#include "sim/ui_model.h"
#include "sim/visibility.h"
#include "sim/worker_timeline.h"

namespace sim {

class Session {
 public:
  // Receives the events of one drain of the worker, in delivery order;
  // false stops the play (its output went away).
  using EventSink = std::function<bool(const std::vector<fakehost::RecordedEvent>&)>;
  // Asked before every action; true stops the play.
  using StopRequested = std::function<bool()>;

  // Installs a clock over `clock` as the process clock; `clock` and the
  // session must outlive the process's use of the reporter (the reporter
  // lives until the process ends).
  explicit Session(platform::VirtualClock& clock);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Gets the reporter, registers the host's objects and attaches the
  // framework. False when the reporter cannot be built.
  bool Start(const std::string& settingsBaseName);
  // Plays every action; delivered events go to `sink` after each drain.
  // Ends, also when stopped early, by detaching the framework and draining
  // the worker, so nothing writes the settings folder afterwards.
  void Play(const Scenario& scenario, const EventSink& sink, const StopRequested& stop);

  // Keeps a scan for Picture(): the first at or after `atMs` of host time
  // since the start; without it, the last one. Before Play; without this
  // call no scan is kept.
  void KeepPicture(std::optional<int64_t> atMs);
  // The kept scan, or null when none was kept.
  const ScanRecord* Picture() const { return picture_ ? &*picture_ : nullptr; }

 private:
  void Perform(const Action& action);
  void PerformHostEvent(const Action& action, LONG kind);
  void PerformSetup(const Action& action);
  void Report(const Action& action);
  void Wait(uint32_t ms);
  // Waits for the worker, runs timers that became due meanwhile, hands new
  // events to the sink and notes a scan if one ran.
  void Settle();
  void Drain();
  // Classifies the registered windows after a scan the reporter ran.
  ScanRecord RecordScan();
  int ScanCount() const;

  platform::VirtualClock& clock_;
  WorkerTimeline timeline_;
  int64_t startMs_;
  ITallyhawk* reporter_ = nullptr;  // never released
  ThreadPool* pool_ = nullptr;      // the reporter's worker pool, its dispatch held between drains
  fakehost::ComPtr<fakehost::FakeFramework> framework_;
  fakehost::RecordingChannel channel_;
  fakehost::FakeStringProvider mainWindows_{std::string()};
  fakehost::FakeStringProvider excludedWindows_{std::string()};
  fakehost::FakeStringProvider settingsName_;
  fakehost::FakeHostInfo hostInfo_;
  UiModel ui_{nullptr};
  const EventSink* sink_ = nullptr;
  bool sinkGone_ = false;
  int scansSeen_ = 0;
  std::vector<NodeView> lastViews_;
  bool pictureWanted_ = false;
  std::optional<int64_t> pictureAt_;
  std::optional<ScanRecord> picture_;
};

}  // namespace sim

#endif
