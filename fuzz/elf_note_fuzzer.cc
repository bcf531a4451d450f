// The ELF version note reader: any image is read without a crash, a leak or
// an out-of-bounds access; the reader over a file never asks for a range
// outside the file; and both entry points find the same version.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_check.h"
#include "platform/posix/system_info_elf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  const auto inMemory = platform::elf::ReadVersionNote(image);
  const auto fromFile = platform::elf::ReadVersionNote([&](uint64_t offset, void* out, size_t length) {
    if (offset > size || length > size - offset) return false;
    std::memcpy(out, data + offset, length);
    return true;
  });
  FUZZ_CHECK(inMemory.has_value() == fromFile.has_value());
  if (inMemory) {
    FUZZ_CHECK(inMemory->mostSignificant == fromFile->mostSignificant);
    FUZZ_CHECK(inMemory->leastSignificant == fromFile->leastSignificant);
  }
  return 0;
}
