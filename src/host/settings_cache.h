// The process-wide, in-memory copy of the (file, section, key) values that
// the sequence numbering reads and stores, so an event costs no file
// access; an Entry found once lets later events skip the map search too. A value is read from its file once, on
// first use; stores change memory only; Flush writes every cached value back.
//
// Thread: the worker reads and stores, the host's UI thread flushes. `lock`
// guards `files`; it is never held while the profile (the disk) is used, so
// composing an event never waits for a disk write. An empty file path names
// no file: its values live in memory only. The first use of a named file
// (a first read or a flush) also removes the temporary files an interrupted
// write of it left behind.
#ifndef TALLYHAWK_HOST_SETTINGS_CACHE_H
#define TALLYHAWK_HOST_SETTINGS_CACHE_H

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

class CSettingsCache {
 public:
  // One cached value, found once. A cached value is never removed, so an
  // entry stays good for the life of the process; only a reset for testing
  // empties the cache, after which an entry of an older Generation is stale.
  struct Entry {
    std::u16string* value = nullptr;  // guarded by the cache's lock
    uint64_t generation = 0;
  };

  // The one instance, created on first use and never destroyed.
  static CSettingsCache& GetInstance();

  // The entry of (file, section, key), cached on first use as GetInt or
  // GetString would cache it.
  Entry IntEntry(const std::u16string& file, const std::u16string& section,
                 const std::u16string& key);
  Entry StringEntry(const std::u16string& file, const std::u16string& section,
                    const std::u16string& key, const std::u16string& defaultValue);
  // Reads and stores through an entry of the current generation.
  int32_t GetInt(const Entry& entry);
  void GetString(const Entry& entry, std::u16string& out);
  void SetValue(const Entry& entry, std::u16string_view value);
  // Calls `update(first, second)` with the values of two entries of the
  // current generation under one hold of the lock, for a step that reads
  // and stores several values at once; `update` must not use the cache.
  template <typename Update>
  auto WithValues(const Entry& first, const Entry& second, Update update) {
    std::lock_guard guard(lock);
    return update(*first.value, *second.value);
  }
  // Moves on when a reset for testing empties the cache.
  uint64_t Generation() const { return generation.load(std::memory_order_acquire); }

  // The cached value read as a leading decimal integer; on first use the
  // file's integer (0 when missing), then cached as its "%d" text.
  int32_t GetInt(const std::u16string& file, const std::u16string& section,
                 const std::u16string& key);
  // The cached value; on first use the file's value, or `defaultValue` when
  // missing, cut to 258 code units and at an embedded NUL, then cached.
  std::u16string GetString(const std::u16string& file, const std::u16string& section,
                           const std::u16string& key, const std::u16string& defaultValue);
  // Stores `value` in memory, replacing a cached value.
  void SetValue(const std::u16string& file, const std::u16string& section,
                const std::u16string& key, const std::u16string& value);
  // Writes every cached value of every named file, each file as one atomic
  // replacement; values the INI format cannot hold stay in memory only.
  // Write failures are ignored and leave the cache unchanged.
  void Flush();

  CSettingsCache(const CSettingsCache&) = delete;
  CSettingsCache& operator=(const CSettingsCache&) = delete;

 private:
  // All three levels order by UTF-16 code units (case-sensitive).
  using Keys = std::map<std::u16string, std::u16string>;
  using Sections = std::map<std::u16string, Keys>;
  using Files = std::map<std::u16string, Sections>;

  CSettingsCache() = default;
  ~CSettingsCache() = default;

  // The cached value, or null; `lock` must be held.
  std::u16string* Find(const std::u16string& file, const std::u16string& section,
                       const std::u16string& key);
  // Caches `value` unless a value arrived meanwhile; returns the cached one.
  Entry Adopt(const std::u16string& file, const std::u16string& section,
                       const std::u16string& key, std::u16string value);

  // Removes stale temporaries of `file` on its first use; `lock` must not
  // be held.
  void TidyOnce(const std::u16string& file);

  friend void ResetHostStateForTesting();

  std::mutex lock;
  std::mutex flushLock;  // serialises flushes, so files are written in snapshot order
  Files files;           // guarded by lock
  std::set<std::u16string> tidiedFiles;  // guarded by lock
  std::atomic<uint64_t> generation{0};    // moved on under lock
};

#endif
