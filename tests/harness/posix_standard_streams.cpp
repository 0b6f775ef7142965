#include <csignal>

#include "standard_streams.h"

namespace paneloom::harness {

// A reader that went away makes prints fail (and channels refuse) instead of killing the harness.
void prepare_standard_streams() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace paneloom::harness
