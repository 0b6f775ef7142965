#pragma once
// The context thread's stack; the thread itself is the os layer's.
#include <cstddef>

#include "platform/os/thread.h"

namespace paneloom::lib::run {

inline constexpr std::size_t kContextStackBytes = 8u << 20;

}  // namespace paneloom::lib::run
