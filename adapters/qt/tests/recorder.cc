/*
 * Turns each reported event into plain strings before taking the lock, then appends it to a list
 * that only grows. Readers get copies: one call returns the whole list, another just the tail past
 * a stored index, so reading never removes an event.
 */
#include "recorder.h"

#include <QString>
#include <algorithm>

#include "iterable_pairs.h"

namespace tallyhawk::qt::testing {

Ids Sorted(Ids ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string Event::Param(const std::string& key) const {
  const auto found = params.find(key);
  // A visible marker, so that a missing key does not look like an empty value in a failed
  // comparison.
  return found == params.end() ? std::string("<absent>") : found->second;
}

HRESULT Recorder::Report(BSTR eventName, IIterable* params, LONG) {
  Event event;
  if (eventName) {
    event.name = QString::fromUtf16(eventName, SysStringLen(eventName)).toStdString();
  }
  for (const auto& [key, value] : Pairs(params)) event.params[key.toStdString()] = value.toStdString();
  std::lock_guard<std::mutex> guard(lock_);
  events_.push_back(std::move(event));
  return S_OK;
}

std::vector<Event> Recorder::Events() {
  std::lock_guard<std::mutex> guard(lock_);
  return events_;
}

std::vector<Event> Recorder::TakeNew() {
  std::lock_guard<std::mutex> guard(lock_);
  // With five events stored and three taken, this copies events 3 and 4, then moves the index to
  // 5.
  std::vector<Event> fresh(events_.begin() + static_cast<std::ptrdiff_t>(taken_), events_.end());
  taken_ = events_.size();
  return fresh;
}

std::vector<std::string> Recorder::Ids(const std::vector<Event>& events, const std::string& name,
                                       const std::string& key) {
  std::vector<std::string> ids;
  for (const Event& event : events) {
    if (event.name == name) ids.push_back(event.Param(key));
  }
  return ids;
}

}  // namespace tallyhawk::qt::testing
