// Every exposure key a reporter has posted, with the time of its last
// "zr_imp" while that exposure has not ended. An open-addressing table over
// one array, keyed by the key's text: a scan that starts thousands of
// exposures looks each up once and allocates only when the table grows.
// Keys are copied into chunks that live as long as the table. Looked up by
// key only, never walked, so its order cannot reach an event. UI thread
// only.
#ifndef TALLYHAWK_TRACKING_EXPOSURE_TABLE_H
#define TALLYHAWK_TRACKING_EXPOSURE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ExposureTable {
 public:
  struct Exposure {
    bool started = false;
    int64_t startMs = 0;
  };

  // The entry of `key`, or null.
  Exposure* Find(std::u16string_view key);
  // The entry of `key`; when there was none, one is entered (its key
  // copied) and `added` is set.
  Exposure& FindOrAdd(std::u16string_view key, bool& added);
  size_t size() const { return used_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    const char16_t* key = nullptr;  // null while the slot is free
    size_t size = 0;
    Exposure exposure;
  };

  // The slot holding `key`, or the free slot where it would go.
  Slot& Probe(std::u16string_view key, uint64_t hash);
  void Grow();
  std::u16string_view KeepKey(std::u16string_view key);

  std::vector<Slot> slots_;  // a power of two long, at most half used
  size_t used_ = 0;
  std::vector<std::unique_ptr<char16_t[]>> keyChunks_;
  char16_t* keyNext_ = nullptr;  // the first free unit of the last chunk
  size_t keyRoom_ = 0;           // its free units
};

#endif
