// The C runtime's standard descriptors in binary mode.
#include "standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <initializer_list>

namespace inspect {

void UseBinaryStandardStreams() {
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
}

}  // namespace inspect
