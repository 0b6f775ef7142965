#pragma once
// What the harness's standard streams need before the first line: on POSIX a reader that went away
// must not kill the harness; on Windows the bytes must pass unchanged, with no "\r" added.

namespace paneloom::harness {

void prepare_standard_streams();

}  // namespace paneloom::harness
