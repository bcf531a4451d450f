// In-memory profile files for tests.
#include "platform/testing/memory_profile.h"

#include "platform/ini_document.h"

namespace platform {

// The counted lookup behind GetInt and GetString. It returns a copy, so the lock is already
// released when the caller parses or shortens the value.
std::optional<std::u16string> MemoryProfile::Find(const std::u16string& path, const std::u16string& section,
                                                  const std::u16string& key) {
  std::lock_guard<std::mutex> guard(lock_);
  // Counted before the lookup, so a read of a missing file, a missing key or an empty path still
  // shows in the counters and in Paths().
  ++reads_;
  ++keyReads_[{section, key}];
  paths_.insert(path);
  const auto file = files_.find(path);
  if (path.empty() || file == files_.end()) return std::nullopt;
  // The text is parsed afresh on each read, so a change made through SetText or SetValue is seen
  // by the next one.
  return ini::Document(file->second).Find(section, key);
}

int32_t MemoryProfile::GetInt(const std::u16string& path, const std::u16string& section,
                              const std::u16string& key, int32_t defaultValue) {
  const auto value = Find(path, section, key);
  return value ? ini::ParseInt(*value, defaultValue) : defaultValue;
}

std::u16string MemoryProfile::GetString(const std::u16string& path, const std::u16string& section,
                                        const std::u16string& key, const std::u16string& defaultValue,
                                        size_t maxUnits) {
  std::u16string value = Find(path, section, key).value_or(defaultValue);
  // The limit counts UTF-16 units and applies to the default too: with maxUnits 4, "abcdef" comes
  // back as "abcd", whether stored or defaulted.
  if (value.size() > maxUnits) value.resize(maxUnits);
  return value;
}

bool MemoryProfile::WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) {
  if (path.empty()) return false;
  // Every entry is checked before any is applied, so one that cannot be held rejects the whole
  // batch. Such a rejection returns before the path is recorded.
  for (const Entry& entry : entries)
    if (!ini::Document::CanHold(entry.section, entry.key, entry.value)) return false;
  std::lock_guard<std::mutex> guard(lock_);
  // Recorded ahead of the fault check, so a write that fails through SetWritesFail still shows in
  // Paths(), though not in Replacements().
  paths_.insert(path);
  if (writesFail_) return false;
  // An empty batch succeeds without creating the file or counting a replacement, but only after
  // the fault switch has had its say.
  if (entries.empty()) return true;
  const auto file = files_.find(path);
  ini::Document document(file == files_.end() ? std::string() : file->second);
  for (const Entry& entry : entries) document.Set(entry.section, entry.key, entry.value);
  // The edits are made on a separate document and stored once, so a batch of three entries counts
  // as one replacement.
  files_[path] = document.Text();
  ++replacements_;
  return true;
}

std::optional<std::string> MemoryProfile::Text(const std::u16string& path) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto file = files_.find(path);
  if (file == files_.end()) return std::nullopt;
  return file->second;
}

void MemoryProfile::SetText(const std::u16string& path, std::string text) {
  std::lock_guard<std::mutex> guard(lock_);
  files_[path] = std::move(text);
}

std::optional<std::u16string> MemoryProfile::Value(const std::u16string& path,
                                                   const std::u16string& section,
                                                   const std::u16string& key) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto file = files_.find(path);
  if (file == files_.end()) return std::nullopt;
  return ini::Document(file->second).Find(section, key);
}

void MemoryProfile::SetValue(const std::u16string& path, const std::u16string& section,
                             const std::u16string& key, const std::u16string& value) {
  std::lock_guard<std::mutex> guard(lock_);
  // The subscript creates a missing file as empty text, so a value can be set without calling
  // SetText first.
  ini::Document document(files_[path]);
  document.Set(section, key, value);
  files_[path] = document.Text();
}

void MemoryProfile::SetWritesFail(bool fail) {
  std::lock_guard<std::mutex> guard(lock_);
  writesFail_ = fail;
}

int MemoryProfile::Reads() const {
  std::lock_guard<std::mutex> guard(lock_);
  return reads_;
}

int MemoryProfile::Replacements() const {
  std::lock_guard<std::mutex> guard(lock_);
  return replacements_;
}

int MemoryProfile::Reads(const std::u16string& section, const std::u16string& key) const {
  std::lock_guard<std::mutex> guard(lock_);
  // Uses find because this method is const and a subscript would insert a zero count for a key
  // nobody has read.
  const auto found = keyReads_.find({section, key});
  return found == keyReads_.end() ? 0 : found->second;
}

std::set<std::u16string> MemoryProfile::Paths() const {
  std::lock_guard<std::mutex> guard(lock_);
  return paths_;
}

}  // namespace platform
