// Spare storage of finished events, per thread. Bounded in count and in the
// storage each string keeps, so one huge event does not hold memory for the
// rest of the process.
#include "compose/param_slot.h"

#include <utility>

#include "platform/per_thread.h"

namespace compose {
namespace {

constexpr size_t kMaxSpares = 96;
constexpr size_t kMaxKeptCapacity = 2048;

// An empty set whose storage the next event on this thread takes.
ParamMap& Spares() {
  struct Spares {
    ParamMap map;
  };
  return platform::PerThread<Spares>().map;
}

}  // namespace

void AdoptSpares(ParamMap& params) {
  if (params.capacity() == 0) params = std::move(Spares());
}

std::string& Slot(ParamMap& params, std::string_view key) {
  if (params.empty()) AdoptSpares(params);
  return params[key];
}

void Recycle(ParamMap& params) {
  params.ClearKeeping(kMaxSpares, kMaxKeptCapacity);
  ParamMap& spares = Spares();
  if (params.capacity() > spares.capacity()) spares = std::move(params);
  params.clear();
}

}  // namespace compose
