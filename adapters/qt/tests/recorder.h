// A report channel that keeps every delivered event as its name and pairs,
// for the tests to read once delivery has drained.
#ifndef TALLYHAWK_QT_TESTS_RECORDER_H
#define TALLYHAWK_QT_TESTS_RECORDER_H

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tallyhawk/host.h"

namespace tallyhawk::qt::testing {

using Ids = std::vector<std::string>;

// `ids` in ascending order, for comparing sets of ids.
Ids Sorted(Ids ids);

struct Event {
  std::string name;
  std::map<std::string, std::string> params;
  std::string Param(const std::string& key) const;
};

class Recorder final : public IReportChannel {
 public:
  HRESULT STDMETHODCALLTYPE Report(BSTR eventName, IIterable* params, LONG flag) override;

  std::vector<Event> Events();
  // Events taken since the last call.
  std::vector<Event> TakeNew();
  // The element ids of `events` named `name`, in delivery order.
  static std::vector<std::string> Ids(const std::vector<Event>& events, const std::string& name,
                                      const std::string& key = "zr_eid");

 private:
  std::mutex lock_;
  std::vector<Event> events_;  // guarded by lock_
  size_t taken_ = 0;           // guarded by lock_
};

}  // namespace tallyhawk::qt::testing

#endif
