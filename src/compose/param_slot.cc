// Spare storage of finished events, per thread. Bounded in count and in the
// storage each string keeps, so one huge event does not hold memory for the
// rest of the process.
#include "compose/param_slot.h"

#include <utility>
#include <vector>

namespace compose {
namespace {

constexpr size_t kMaxSpares = 96;
constexpr size_t kMaxKeptCapacity = 2048;

std::vector<ParamMap::value_type>& Spares() {
  thread_local std::vector<ParamMap::value_type> spares;
  return spares;
}

}  // namespace

void AdoptSpares(ParamMap& params) { params.AdoptStorage(std::move(Spares())); }

std::string& Slot(ParamMap& params, std::string_view key) {
  if (params.empty()) AdoptSpares(params);
  return params[key];
}

void Recycle(ParamMap& params) {
  std::vector<ParamMap::value_type> storage = params.TakeStorage();
  if (storage.size() > kMaxSpares) storage.resize(kMaxSpares);
  for (ParamMap::value_type& pair : storage) {
    if (pair.first.capacity() > kMaxKeptCapacity) pair.first = std::string();
    if (pair.second.capacity() > kMaxKeptCapacity) pair.second = std::string();
  }
  std::vector<ParamMap::value_type>& spares = Spares();
  if (storage.capacity() > spares.capacity()) spares = std::move(storage);
}

}  // namespace compose
