// The host's report channel for tests and the simulator: it copies every
// delivered event (name and pairs in delivery order) and keeps them.
// Thread: Report runs on the reporter's worker; readers may be anywhere.
#ifndef TALLYHAWK_TOOLS_HOST_RECORDING_CHANNEL_H
#define TALLYHAWK_TOOLS_HOST_RECORDING_CHANNEL_H

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tallyhawk/host.h"

namespace fakehost {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every pair of an iterable in its iteration order; null texts read as "".
Pairs ReadPairs(IIterable* params);

struct RecordedEvent {
  std::string name;  // UTF-8; "" for an absent name
  // The name exactly as delivered: UTF-16 code units, absent for a null BSTR.
  std::optional<std::u16string> deliveredName;
  Pairs params;
  LONG flag = 0;
  int64_t stamp = 0;  // from the channel's stamp function at delivery

  // The value of the first pair with this key, if any.
  std::optional<std::string> Find(const std::string& key) const;
  // The value, or "" when the key is missing.
  std::string Get(const std::string& key) const;
  bool Has(const std::string& key) const { return Find(key).has_value(); }
};

class RecordingChannel final : public IReportChannel {
 public:
  // Does not release `params`: the reporter does that after the call.
  HRESULT STDMETHODCALLTYPE Report(BSTR eventName, IIterable* params, LONG flag) override;

  // Called at every delivery to stamp the event (e.g. virtual time).
  void SetStamp(std::function<int64_t()> stamp);
  // Replaces the plain read of the pairs, to play a host that reads in odd
  // ways; what it returns is recorded. Set it before events arrive.
  void SetReader(std::function<Pairs(IIterable*)> reader);
  std::vector<RecordedEvent> Events() const;
  // Events delivered since the last call of TakeNew.
  std::vector<RecordedEvent> TakeNew();
  std::vector<std::string> Names() const;
  size_t Count() const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::function<int64_t()> stamp_;     // guarded by lock_
  std::function<Pairs(IIterable*)> reader_;  // set before delivery starts
  std::vector<RecordedEvent> events_;  // guarded by lock_
  size_t taken_ = 0;                   // guarded by lock_
};

}  // namespace fakehost

#endif
