// The worker-side body of one posted event: pause if it is a launch event,
// compose its parameters from the task's copies, deliver it. It
// reads nothing but the task, so later changes on the UI thread never reach
// an event already posted.
#include "core/report_task.h"

#include <utility>

#include "compose/event_composer.h"
#include "core/delivery.h"
#include "platform/clock.h"

namespace {

void ComposeFrom(ReportTask& task, EventComposer& composer) {
  composer.AddCustomParams(task.customParams);
  composer.AddSystemParams();
  if (task.paramCallbacks) composer.AddCallbackParams(*task.paramCallbacks);
  composer.AddStateParams(task.state);
  if (task.settings) composer.AddSequenceParams(*task.settings, task.eventName);
  composer.subject = task.info.Unpack();
  composer.context = std::move(task.context);
}

}  // namespace

void RunReportTask(ReportTask& task) {
  if (task.delayed) platform::GetClock().SleepMs(task.delayMs);
  EventComposer composer;
  composer.reportChannel = task.channel;
  composer.paramCallbackOwner = task.paramCallbackOwner;
  composer.settingsFileNameProvider = task.settingsFileNameProvider;
  ComposeFrom(task, composer);
  DeliverEvent(composer);
  // The snapshot goes back to the task, which the posting thread destroys
  // (ThreadPool): its count is then raised and lowered on that thread only.
  task.context = std::move(composer.context);
}

void RunReportTask(std::unique_ptr<ReportTask> task) {
  if (task) RunReportTask(*task);
}
