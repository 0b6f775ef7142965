#pragma once
// The limit on how many descriptors the host may hold open at once.
#include <cstdint>
#include <optional>

namespace paneloom::platform::os {

/**
 * Raises the soft limit to the hard one, since every pane holds a few descriptors; does nothing
 * where the system has no such limit. A refusal leaves the limit as it was.
 */
void raise_descriptor_limit();

/**
 * The soft limit the host started with, once raise_descriptor_limit has raised it: what the
 * programs it starts get back, since some of them (select() users) rely on the usual one. Nothing
 * while the limit is the one the host started with, and where the system has no such limit.
 */
std::optional<std::uint64_t> started_soft_descriptor_limit();

}  // namespace paneloom::platform::os
