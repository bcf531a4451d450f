/*
 * Copies an iterable's pairs into a vector, so the result does not depend on the iterators.
 */
#include "iterable_pairs.h"

namespace tallyhawk::qt {

std::vector<std::pair<QByteArray, QByteArray>> Pairs(IIterable* params) {
  std::vector<std::pair<QByteArray, QByteArray>> pairs;
  if (!params) return pairs;
  IIterator* at = params->Begin();
  IIterator* end = params->End();
  if (at && end) {
    for (; at->NotEqual(end); at->Next()) {
      const char* key = at->Key();
      const char* value = at->Value();
      // A null key or value becomes empty bytes.
      pairs.emplace_back(QByteArray(key ? key : ""), QByteArray(value ? value : ""));
    }
  }
  // Each iterator is released on its own, in case just one was returned.
  if (at) at->Release();
  if (end) end->Release();
  return pairs;
}

}  // namespace tallyhawk::qt
