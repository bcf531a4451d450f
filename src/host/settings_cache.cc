// The settings cache's reads, stores and flush. The profile is used only
// with `lock` released; a read that raced with a store keeps the store. An
// entry the INI text cannot hold (an empty section, a line break, ...) is
// left out of the flush, so it cannot cost the file its other keys.
#include "host/settings_cache.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/decimal_text.h"
#include "platform/ini_document.h"
#include "platform/profile.h"

namespace {

// A value is held to what a 259-unit text buffer holds, less its NUL.
constexpr size_t kMaxValueUnits = 258;

// The value as a NUL-terminated buffer of kMaxValueUnits units holds it.
std::u16string CutValue(std::u16string value) {
  // The current length is one of the three bounds, so the resize can only shorten. Without a NUL,
  // find returns npos, the largest size_t, which never wins: 300 units with a NUL at index 10
  // become 10, and without one 258.
  value.resize(std::min({value.size(), value.find(u'\0'), kMaxValueUnits}));
  return value;
}

}  // namespace

// Looks up with find at each level, since operator[] would insert empty maps on a miss. The
// returned pointer outlives later insertions because std::map nodes do not move.
std::u16string* CSettingsCache::Find(const std::u16string& file, const std::u16string& section,
                                     const std::u16string& key) {
  const auto fileAt = files.find(file);
  if (fileAt == files.end()) return nullptr;
  const auto sectionAt = fileAt->second.find(section);
  if (sectionAt == fileAt->second.end()) return nullptr;
  const auto keyAt = sectionAt->second.find(key);
  return keyAt == sectionAt->second.end() ? nullptr : &keyAt->second;
}

CSettingsCache::Entry CSettingsCache::Adopt(const std::u16string& file,
                                            const std::u16string& section,
                                            const std::u16string& key, std::u16string value) {
  std::lock_guard guard(lock);
  // try_emplace leaves an existing value alone, so a store made while the profile was being read
  // wins over the older file value. The generation is read under the same hold as the pointer, so
  // the two belong together.
  return Entry{&files[file][section].try_emplace(key, std::move(value)).first->second,
               generation.load(std::memory_order_relaxed)};
}

void CSettingsCache::TidyOnce(const std::u16string& file) {
  if (file.empty()) return;
  {
    std::lock_guard guard(lock);
    // The insert tests and marks in one step, so of several threads only one goes on to the disk.
    if (!tidiedFiles.insert(file).second) return;
  }
  platform::GetProfile().RemoveStaleTemporaries(file);
}

CSettingsCache::Entry CSettingsCache::IntEntry(const std::u16string& file,
                                               const std::u16string& section,
                                               const std::u16string& key) {
  {
    std::lock_guard guard(lock);
    if (std::u16string* cached = Find(file, section, key))
      return Entry{cached, generation.load(std::memory_order_relaxed)};
  }
  // The block above has to end first: TidyOnce and Adopt take `lock` themselves, and std::mutex is
  // not recursive.
  TidyOnce(file);
  const int32_t stored = file.empty() ? 0 : platform::GetProfile().GetInt(file, section, key, 0);
  // Integers share the string map: 7 is kept as "7". A missing key is cached as "0", which a later
  // StringEntry returns instead of its own default.
  return Adopt(file, section, key, platform::DecimalText(stored));
}

CSettingsCache::Entry CSettingsCache::StringEntry(const std::u16string& file,
                                                  const std::u16string& section,
                                                  const std::u16string& key,
                                                  const std::u16string& defaultValue) {
  {
    std::lock_guard guard(lock);
    if (std::u16string* cached = Find(file, section, key))
      return Entry{cached, generation.load(std::memory_order_relaxed)};
  }
  TidyOnce(file);
  // The default counts only on the first use of a key; once cached, it is what later calls get,
  // whatever default they pass.
  std::u16string stored =
      file.empty() ? defaultValue
                   : platform::GetProfile().GetString(file, section, key, defaultValue,
                                                      kMaxValueUnits);
  return Adopt(file, section, key, CutValue(std::move(stored)));
}

int32_t CSettingsCache::GetInt(const Entry& entry) {
  std::lock_guard guard(lock);
  // Parsed on each call because a store may have changed the text; "42abc" gives 42.
  return platform::ParseLeadingInt(*entry.value);
}

void CSettingsCache::GetString(const Entry& entry, std::u16string& out) {
  std::lock_guard guard(lock);
  out = *entry.value;
}

void CSettingsCache::SetValue(const Entry& entry, std::u16string_view value) {
  std::lock_guard guard(lock);
  // Assigns into the existing string, so other entries pointing at it stay good and see the new
  // value.
  entry.value->assign(value);
}

int32_t CSettingsCache::GetInt(const std::u16string& file, const std::u16string& section,
                               const std::u16string& key) {
  return GetInt(IntEntry(file, section, key));
}

std::u16string CSettingsCache::GetString(const std::u16string& file,
                                         const std::u16string& section,
                                         const std::u16string& key,
                                         const std::u16string& defaultValue) {
  std::u16string value;
  GetString(StringEntry(file, section, key, defaultValue), value);
  return value;
}

void CSettingsCache::SetValue(const std::u16string& file, const std::u16string& section,
                              const std::u16string& key, const std::u16string& value) {
  std::lock_guard guard(lock);
  // An existing key keeps its node, so entries found earlier remain valid. A key stored before its
  // first read is never read from the file.
  files[file][section].insert_or_assign(key, value);
}

void CSettingsCache::Flush() {
  // Taken before `lock` and held through the writes, so an older snapshot cannot overwrite a newer
  // one.
  std::lock_guard flushGuard(flushLock);
  std::vector<std::pair<std::u16string, std::vector<platform::Profile::Entry>>> batches;
  {
    std::lock_guard guard(lock);
    for (const auto& [file, sections] : files) {
      if (file.empty()) continue;
      std::vector<platform::Profile::Entry> entries;
      for (const auto& [section, keys] : sections)
        for (const auto& [key, value] : keys)
          if (platform::ini::Document::CanHold(section, key, value))
            entries.push_back({section, key, value});
      // A file left with no entries gets no batch and is not written.
      if (!entries.empty()) batches.emplace_back(file, std::move(entries));
    }
  }
  for (const auto& [file, entries] : batches) {
    TidyOnce(file);
    platform::GetProfile().WriteStrings(file, entries);
  }
}
