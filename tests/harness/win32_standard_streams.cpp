#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "standard_streams.h"

namespace paneloom::harness {

// Text mode would turn every "\n" printed into "\r\n" and change the bytes of a raw request.
void prepare_standard_streams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

}  // namespace paneloom::harness
