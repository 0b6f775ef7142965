#include "lib/run/process_entry.h"

#include <cstdio>
#include <exception>

#include "lib/run/run_host.h"
#include "platform/os/standard_streams.h"

namespace paneloom::lib::run {

void host_main() { run_host(); }

int process_entry(int, char**) {
  // Before anything opens a descriptor that could take a missing stream's number.
  platform::os::open_missing_standard_streams();
  // The host reads no arguments.
  try {
    host_main();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the host failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "the host failed\n");
  }
  return 101;
}

}  // namespace paneloom::lib::run
