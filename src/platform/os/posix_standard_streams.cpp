#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/standard_streams.h"

namespace paneloom::platform::os {

void open_missing_standard_streams() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: the missing stream's own, since the ones below it are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != stream) {
      (void)::dup2(opened, stream);
      (void)::close(opened);
    }
  }
}

}  // namespace paneloom::platform::os
