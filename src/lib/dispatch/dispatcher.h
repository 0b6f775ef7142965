#pragma once
// The host's command handler: matches the command name, decodes the arguments, runs the body and
// answers the request once.
#include <string_view>
#include <vector>

#include "shell/command_request.h"

namespace paneloom::lib::dispatch {

/** The names of the host commands, as `dispatch_command` matches them. */
std::vector<std::string_view> command_names();

/** true for every host command, whatever the outcome; false (request released unanswered) otherwise. */
bool dispatch_command(shell::CommandRequest request);

}  // namespace paneloom::lib::dispatch
