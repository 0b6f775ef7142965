/*
 * Raises the process's soft limit on open descriptors to its hard limit and remembers the soft
 * limit it had before, so that spawned children can be given back the original one.
 */
#include <sys/resource.h>

#include <atomic>

#include "platform/os/descriptor_limit.h"

namespace paneloom::platform::os {

namespace {

// Written once at start, read by every spawn: 0 while nothing was raised.
std::atomic<std::uint64_t> started_soft_limit{0};

}  // namespace

void raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  const rlim_t started = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  // Only the first successful raise is recorded; a repeat call already returns early because the
  // soft limit now equals the hard one.
  if (::setrlimit(RLIMIT_NOFILE, &limit) == 0 && started_soft_limit.load() == 0)
    started_soft_limit.store(static_cast<std::uint64_t>(started));
}

std::optional<std::uint64_t> started_soft_descriptor_limit() {
  const std::uint64_t started = started_soft_limit.load();
  if (started == 0) return std::nullopt;
  return started;
}

}  // namespace paneloom::platform::os
