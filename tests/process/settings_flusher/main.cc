// A process that flushes the settings cache in a loop, for the crash
// consistency test: usage settings_flusher <file> <sections>. It reads
// [evt<i>] "count" of every section, then for ever stores the next
// generation (the highest count read, plus one, then plus one per round) in
// every section, flushes, and writes the generation and a newline to
// standard output once the flush has returned.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/settings_cache.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::u16string file = platform::Utf8ToUtf16(argv[1]);
  const int sections = std::atoi(argv[2]);
  CSettingsCache& cache = CSettingsCache::GetInstance();
  std::vector<std::u16string> names;
  int32_t generation = 0;
  for (int i = 0; i < sections; ++i) {
    names.push_back(u"evt" + platform::Utf8ToUtf16(std::to_string(i)));
    generation = std::max(generation, cache.GetInt(file, names.back(), u"count"));
  }
  for (;;) {
    ++generation;
    const std::u16string value = platform::Utf8ToUtf16(std::to_string(generation));
    for (const std::u16string& name : names) cache.SetValue(file, name, u"count", value);
    cache.Flush();
    const std::string line = std::to_string(generation) + "\n";
    if (write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
