// The snapshot of one posted event. Built on the UI thread, owned by the
// pool's queue once added, then by the worker, which runs it; after
// delivery the pool destroys it on a posting thread (ThreadPool). The global parameters, the callbacks, the context records and
// the state strings are immutable snapshots shared with other tasks;
// nothing the UI thread does after the post changes them.
#ifndef TALLYHAWK_CORE_REPORT_TASK_H
#define TALLYHAWK_CORE_REPORT_TASK_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "compose/context_snapshot.h"
#include "compose/element_info.h"
#include "compose/packed_element_info.h"
#include "compose/host_maps.h"
#include "compose/state_strings.h"
#include "host/settings_cache.h"
#include "tallyhawk/host.h"

struct ReportTask {
  IReportChannel* channel = nullptr;                    // not owned
  IStringProvider* settingsFileNameProvider = nullptr;  // not owned
  IHostInfo* paramCallbackOwner = nullptr;              // not owned
  CSettingsCache* settings = nullptr;  // not owned, outlives the task; null: no sequence numbers
  std::shared_ptr<const CustomParams> customParams;      // null: none
  std::shared_ptr<const ParamCallbacks> paramCallbacks;  // null: none
  std::optional<std::u16string> eventName;
  PackedElementInfo info;  // the event's own record, unpacked by the worker
  std::shared_ptr<const ContextSnapshot> context;  // null: default records
  bool delayed = false;
  uint32_t delayMs = 0;
  std::shared_ptr<const StateStrings> state;  // null: every state string absent
};

// Worker thread: sleeps when delayed, composes and delivers the event.
void RunReportTask(ReportTask& task);

// What a post queues: its task, run by the worker, and a hint of the memory
// the run reads first (the event's own record), which the pool asks the
// processor to load while the task before it runs.
struct PostedReport {
  ReportTask task;
  void operator()() { RunReportTask(task); }
  void Prefetch() const { task.info.Prefetch(); }
};
// The same for a task handed over on its own; a null task does nothing.
void RunReportTask(std::unique_ptr<ReportTask> task);

#endif
