// The INI ("profile") file facility: [section] headers, key=value lines,
// names matched without regard to letter case, blanks around names and
// values ignored. Reads never fail (they give the default); a write keeps
// all lines it does not change.
#ifndef TALLYHAWK_PLATFORM_PROFILE_H
#define TALLYHAWK_PLATFORM_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Profile {
 public:
  struct Entry {
    std::u16string section;
    std::u16string key;
    std::u16string value;
  };

  virtual ~Profile() = default;
  // Optional sign, then digits up to the first non-digit; no digits, or a
  // missing file, section or key, gives `defaultValue`.
  virtual int32_t GetInt(const std::u16string& path, const std::u16string& section,
                         const std::u16string& key, int32_t defaultValue) = 0;
  // The value (or `defaultValue` when missing), cut to `maxUnits` code units.
  virtual std::u16string GetString(const std::u16string& path, const std::u16string& section,
                                   const std::u16string& key, const std::u16string& defaultValue,
                                   size_t maxUnits) = 0;
  // Applies the writes in order: the same content as one write per entry.
  // False when the file could not be written.
  virtual bool WriteStrings(const std::u16string& path, const std::vector<Entry>& entries) = 0;

  // Removes what interrupted writes of `path` left behind: their temporary
  // files older than a minute. A profile that makes none has nothing to do.
  virtual void RemoveStaleTemporaries(const std::u16string& path) { (void)path; }

  bool WriteString(const std::u16string& path, const std::u16string& section,
                   const std::u16string& key, const std::u16string& value) {
    return WriteStrings(path, {Entry{section, key, value}});
  }
};

Profile& GetProfile();
// Installs a substitute (not owned); null restores the file-backed profile.
void SetProfile(Profile* profile);

}  // namespace platform

#endif
