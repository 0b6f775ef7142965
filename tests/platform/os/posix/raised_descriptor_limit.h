#pragma once
// The descriptor limits the host works with, for a test child to start from.
#include <sys/resource.h>

#include <optional>
#include <string>

#include "platform/os/descriptor_limit.h"

namespace paneloom::testing {

/**
 * In a child only: lowers the soft limit to `soft`, then raises it as the host does at start, so
 * that what the child starts should get `soft` back. Nothing, or why it could not.
 */
inline std::optional<std::string> raise_descriptor_limit_from(rlim_t soft) {
  rlimit lowered{};
  ::getrlimit(RLIMIT_NOFILE, &lowered);
  if (lowered.rlim_max <= soft) return "the hard limit leaves nothing to raise";
  lowered.rlim_cur = soft;
  if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return "setrlimit failed";
  platform::os::raise_descriptor_limit();
  return std::nullopt;
}

}  // namespace paneloom::testing
