#pragma once
// Operating-system failures in the form the interface receives them.
#include <string>

#include "lib/result.h"

namespace paneloom::os {

/** The system's message for the error number, then " (os error N)". */
std::string os_error_text(int code);

/** The same text as an error value. */
Err os_error(int code);

}  // namespace paneloom::os
