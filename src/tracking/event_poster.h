// How the tracking code hands an event to the posting operation, which
// copies what the view refers to into a worker task. Called on the host's
// UI thread.
#ifndef TALLYHAWK_TRACKING_EVENT_POSTER_H
#define TALLYHAWK_TRACKING_EVENT_POSTER_H

#include <optional>
#include <string>

#include "compose/element_view.h"

class EventPoster {
 public:
  virtual void PostEvent(const std::optional<std::u16string>& eventName, const ElementView& info) = 0;

 protected:
  ~EventPoster() = default;
};

#endif
