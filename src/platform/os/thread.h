#pragma once
// A thread with a name and a stack size of our choosing, waited for by the caller.
#include <cstddef>
#include <functional>
#include <string>

#include "lib/result.h"

namespace paneloom::os {

/**
 * Runs `body` on a new thread with at least `stack_bytes` of stack and waits for it; the error is
 * the system's when none could start. The name is for debuggers (POSIX keeps its first 15 bytes).
 */
Status run_on_thread(const std::string& name, std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace paneloom::os
