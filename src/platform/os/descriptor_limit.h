#pragma once
// The limit on how many descriptors the host may hold open at once.

namespace paneloom::os {

/**
 * Raises the soft limit to the hard one, since every pane holds a few descriptors; does nothing
 * where the system has no such limit. A refusal leaves the limit as it was.
 */
void raise_descriptor_limit();

}  // namespace paneloom::os
