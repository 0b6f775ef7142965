#include "platform/os/descriptor_limit.h"

namespace paneloom::platform::os {

// Windows sets no per-process limit on handles that the host could raise.
void raise_descriptor_limit() {}

std::optional<std::uint64_t> started_soft_descriptor_limit() { return std::nullopt; }

}  // namespace paneloom::platform::os
