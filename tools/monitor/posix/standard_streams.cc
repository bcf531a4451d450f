// POSIX streams never translate line ends.
#include "standard_streams.h"

namespace inspect {

void UseBinaryStandardStreams() {}

}  // namespace inspect
