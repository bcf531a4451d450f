// A small INI editor for the simulator's start-up settings.
#include "sim/settings_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace sim {
namespace {

// Changes one value by reading the whole file into lines, editing them in memory and writing all
// of them back. SetIniValue drives this, and Put finds the line to replace or the place to insert.
// A missing file reads as no lines, so creating and editing take the same path.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  // The carriage return counts as blank, so files with Windows line ends match where reading
  // leaves it on the line.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The section a "[name]" line opens, or "" with false for other lines.
bool SectionOf(const std::string& line, std::string* name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Lower(Trim(t.substr(1, t.size() - 2)));
  return true;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void Put(std::vector<std::string>& lines, const std::string& section, const std::string& key,
         const std::string& value) {
  const std::string wantSection = Lower(section);
  const std::string wantKey = Lower(key);
  std::string current;
  size_t sectionEnd = lines.size();
  bool found = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (SectionOf(lines[i], &name)) {
      // Only the first section of that name is searched; a repeated one further down is left
      // alone.
      if (found) break;
      current = name;
      found = current == wantSection;
      sectionEnd = i + 1;
      continue;
    }
    if (current != wantSection) continue;
    // Moves past each line of the section, blank ones included, so a new key goes in just before
    // the next header.
    sectionEnd = i + 1;
    const size_t eq = lines[i].find('=');
    // A commented-out "; level=3" has the name "; level" and does not match "level".
    if (eq != std::string::npos && Lower(Trim(lines[i].substr(0, eq))) == wantKey) {
      lines[i] = key + "=" + value;
      return;
    }
  }
  if (!found) {
    lines.push_back("[" + section + "]");
    sectionEnd = lines.size();
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), key + "=" + value);
}

}  // namespace

std::string SettingsFilePath(const std::string& configFolder, const std::string& baseName) {
  return configFolder + "/Corvena/ZrConfig/" + baseName + ".ini";
}

bool SetIniValue(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
  std::error_code ignored;
  // The error is dropped because a folder that could not be made shows up when the file fails to
  // open.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::vector<std::string> lines = ReadLines(path);
  Put(lines, section, key, value);
  std::ofstream out(path, std::ios::trunc);
  for (const auto& line : lines) out << line << "\n";
  // Flushed before the test, so a write error still sitting in the buffer counts as failure.
  return static_cast<bool>(out.flush());
}

}  // namespace sim
