// Spare nodes of finished events, per thread. Bounded in count and in the
// storage each keeps, so one huge event does not hold memory for the rest
// of the process.
#include "compose/param_slot.h"

#include <iterator>
#include <vector>

namespace compose {
namespace {

constexpr size_t kMaxSpares = 96;
constexpr size_t kMaxKeptCapacity = 2048;

std::vector<ParamMap::node_type>& Spares() {
  thread_local std::vector<ParamMap::node_type> spares;
  return spares;
}

}  // namespace

std::string& Slot(ParamMap& params, std::string_view key) {
  // Keys often come in byte order (the device values are written so): one
  // after the last key is appended without a search.
  auto at = params.end();
  if (!params.empty() && !(std::prev(at)->first < key)) {
    at = params.lower_bound(key);
    if (at != params.end() && at->first == key) return at->second;
  }
  std::vector<ParamMap::node_type>& spares = Spares();
  if (spares.empty()) return params.emplace_hint(at, key, std::string())->second;
  ParamMap::node_type node = std::move(spares.back());
  spares.pop_back();
  node.key().assign(key);
  node.mapped().clear();
  return params.insert(at, std::move(node))->second;
}

void Recycle(ParamMap& params) {
  std::vector<ParamMap::node_type>& spares = Spares();
  while (!params.empty()) {
    ParamMap::node_type node = params.extract(params.begin());
    if (spares.size() < kMaxSpares && node.key().capacity() <= kMaxKeptCapacity &&
        node.mapped().capacity() <= kMaxKeptCapacity)
      spares.push_back(std::move(node));
  }
}

}  // namespace compose
