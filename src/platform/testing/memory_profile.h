// A profile whose files live in memory, with the same INI text handling as
// the file-backed one, and switches for the faults a disk can show. Safe to
// use from several threads.
#ifndef TALLYHAWK_PLATFORM_TESTING_MEMORY_PROFILE_H
#define TALLYHAWK_PLATFORM_TESTING_MEMORY_PROFILE_H

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/profile.h"

namespace platform {

class MemoryProfile : public Profile {
 public:
  int32_t GetInt(const std::u16string& path, const std::u16string& section, const std::u16string& key,
                 int32_t defaultValue) override;
  std::u16string GetString(const std::u16string& path, const std::u16string& section,
                           const std::u16string& key, const std::u16string& defaultValue,
                           size_t maxUnits) override;
  bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) override;

  // The bytes of a file; nothing when there is none.
  std::optional<std::string> Text(const std::u16string& path) const;
  void SetText(const std::u16string& path, std::string text);
  // While set, every write fails as on a full disk and changes nothing.
  void SetWritesFail(bool fail);
  // One value, read past the counters; nothing when it is not there.
  std::optional<std::u16string> Value(const std::u16string& path, const std::u16string& section,
                                      const std::u16string& key) const;
  // Sets one value as another program would: no write fault, no count.
  void SetValue(const std::u16string& path, const std::u16string& section,
                const std::u16string& key, const std::u16string& value);
  // Reads asked for (GetInt and GetString) and files replaced so far.
  int Reads() const;
  int Replacements() const;
  // Reads of one key of one section (names as asked), whatever the path.
  int Reads(const std::u16string& section, const std::u16string& key) const;
  // Every path a read or a write named.
  std::set<std::u16string> Paths() const;

 private:
  std::optional<std::u16string> Find(const std::u16string& path, const std::u16string& section,
                                     const std::u16string& key);

  mutable std::mutex lock_;
  std::map<std::u16string, std::string> files_;  // guarded by lock_
  bool writesFail_ = false;                      // guarded by lock_
  int reads_ = 0;                                // guarded by lock_
  std::map<std::pair<std::u16string, std::u16string>, int> keyReads_;  // guarded by lock_
  std::set<std::u16string> paths_;                                    // guarded by lock_
  int replacements_ = 0;                         // guarded by lock_
};

}  // namespace platform

#endif
