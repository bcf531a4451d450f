// Copies every delivered event so that a test or the simulator can read the
// stream after the worker has drained.
#include "fakehost/recording_channel.h"

#include "fakehost/text.h"

namespace fakehost {
namespace {

// Turns each delivery into an event that owns copies of its texts, so nothing recorded depends on
// the caller's memory after Report returns. Report reads the name and pairs first, then takes
// lock_ to stamp and append the event. Readers take the same lock and return copies, and TakeNew
// also moves a mark past what it has handed out.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

Pairs ReadPairs(IIterable* params) {
  Pairs pairs;
  if (!params) return pairs;
  IIterator* it = params->Begin();
  IIterator* end = params->End();
  // A null iterator on either side yields no pairs.
  while (it && end && it->NotEqual(end)) {
    pairs.emplace_back(Text(it->Key()), Text(it->Value()));
    it->Next();
  }
  // Both iterators are released here, but params stays with the caller.
  if (it) it->Release();
  if (end) end->Release();
  return pairs;
}

std::optional<std::string> RecordedEvent::Find(const std::string& key) const {
  for (const auto& [k, v] : params)
    if (k == key) return v;
  return std::nullopt;
}

// A missing key and an empty value look alike here; Has tells them apart.
std::string RecordedEvent::Get(const std::string& key) const { return Find(key).value_or(""); }

HRESULT RecordingChannel::Report(BSTR eventName, IIterable* params, LONG flag) {
  RecordedEvent event;
  event.name = BstrToUtf8(eventName);
  event.deliveredName = BstrText(eventName);
  // Runs before lock_ is taken, so a slow reader does not block other threads that are reading
  // events.
  event.params = reader_ ? reader_(params) : ReadPairs(params);
  event.flag = flag;
  std::lock_guard<std::mutex> guard(lock_);
  // Stamping under the lock keeps stamps in the order of events_. The stamp function must not call
  // back into this channel's locking methods, as the mutex is not recursive.
  if (stamp_) event.stamp = stamp_();
  events_.push_back(std::move(event));
  return S_OK;
}

void RecordingChannel::SetStamp(std::function<int64_t()> stamp) {
  std::lock_guard<std::mutex> guard(lock_);
  stamp_ = std::move(stamp);
}

void RecordingChannel::SetReader(std::function<Pairs(IIterable*)> reader) {
  reader_ = std::move(reader);
}

std::vector<RecordedEvent> RecordingChannel::Events() const {
  std::lock_guard<std::mutex> guard(lock_);
  return events_;
}

std::vector<RecordedEvent> RecordingChannel::TakeNew() {
  std::lock_guard<std::mutex> guard(lock_);
  // With five events and taken_ at 3, this copies indices 3 and 4 and taken_ becomes 5. The events
  // also stay in events_.
  std::vector<RecordedEvent> fresh(events_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                   events_.end());
  taken_ = events_.size();
  return fresh;
}

std::vector<std::string> RecordingChannel::Names() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> names;
  for (const auto& event : events_) names.push_back(event.name);
  return names;
}

size_t RecordingChannel::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return events_.size();
}

void RecordingChannel::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  events_.clear();
  // A mark left beyond the emptied list would make the next TakeNew start past its end.
  taken_ = 0;
}

}  // namespace fakehost
