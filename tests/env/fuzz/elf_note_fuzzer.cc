// libFuzzer entry point for the ELF version note reader: any input must be
// read without a crash, a leak or an out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/posix/system_info_elf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)platform::elf::ReadVersionNote(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
