#pragma once
// Variables for the host's own helper processes (the web engine's), which read them as they start,
// and which the shells it starts never see.
#include <string>
#include <vector>

namespace paneloom::platform::os {

/**
 * Sets the variable in the host's environment unless it is there already (the user's value wins
 * and stays the shells' too), and keeps it there, so that every helper process started later, a
 * restarted one included, reads it. Only before any other thread runs: setenv races with every
 * reader of the environment, and afterwards the environment is only read.
 */
void set_for_helper_processes(const std::string& name, const std::string& value);

/** The names set that way: a shell's environment leaves them out. */
const std::vector<std::string>& helper_only_variables();

}  // namespace paneloom::platform::os
