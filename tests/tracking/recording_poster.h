// The event poster of the tracking tests: it records every posted event
// with its element snapshot and, when told which lifecycle to ask, the
// session id current at posting.
#ifndef TALLYHAWK_TESTS_TRACKING_RECORDING_POSTER_H
#define TALLYHAWK_TESTS_TRACKING_RECORDING_POSTER_H

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tracking/app_lifecycle.h"
#include "tracking/event_poster.h"

namespace trackingtest {

struct PostedEvent {
  std::string name;  // "<absent>" for an absent name
  ElementInfo info;
  std::u16string sessionId;  // empty unless the poster has a lifecycle
};

class RecordingPoster : public EventPoster {
 public:
  void PostEvent(const std::optional<std::u16string>& eventName, const ElementView& info) override {
    events.push_back({eventName ? platform::Utf16ToUtf8(*eventName) : std::string("<absent>"),
                      ToElementInfo(info),
                      lifecycle ? lifecycle->sessionId() : std::u16string()});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const PostedEvent& event : events) names.push_back(event.name);
    return names;
  }
  // "name:id" per event, the id being the element id, else the page id.
  std::vector<std::string> Summary() const {
    std::vector<std::string> lines;
    for (const PostedEvent& event : events)
      lines.push_back(event.name + ":" +
                      platform::Utf16ToUtf8(event.info.elementId.empty() ? event.info.pageId
                                                                         : event.info.elementId));
    return lines;
  }
  std::vector<std::string> TakeSummary() {
    std::vector<std::string> lines = Summary();
    events.clear();
    return lines;
  }

  // Not owned; when set, each event records its session id.
  const AppLifecycle* lifecycle = nullptr;
  std::vector<PostedEvent> events;
};

}  // namespace trackingtest

#endif
