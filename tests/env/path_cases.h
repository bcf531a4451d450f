// Paths and what the path utilities make of them. The cases that start
// with two separators are the platform's own: a share on Windows, a plain
// root on POSIX.
#ifndef TALLYHAWK_TESTS_ENV_PATH_CASES_H
#define TALLYHAWK_TESTS_ENV_PATH_CASES_H

#include <string>
#include <vector>

namespace env_test {

struct PathCase {
  std::u16string input;
  std::u16string normalised;
  std::u16string withSeparator;
  std::u16string folder;
};

// The cases whose answers differ between the platforms' path rules.
std::vector<PathCase> PlatformPathCases();

} // namespace env_test

#endif
