#pragma once
// A thread with a name and a stack size of our choosing, waited for by the caller.
#include <cstddef>
#include <functional>
#include <string>

#include "lib/result.h"

namespace paneloom::run {

inline constexpr std::size_t kContextStackBytes = 8u << 20;

/** Runs `body` on a new thread and waits for it; the error is the system's when none could start. */
Status run_on_thread(const std::string& name, std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace paneloom::run
