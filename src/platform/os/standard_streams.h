#pragma once
// The process's standard streams, as the libraries it loads expect to find them.

namespace paneloom::platform::os {

/**
 * Opens each standard stream the process was started without on the null device, first thing:
 * otherwise the next descriptor opened (the window system's socket, an eventfd) takes its number,
 * and whatever is written to that stream goes into it. Streams that are there are kept. Nothing to
 * do on Windows, whose windowed programs have no such numbers.
 */
void open_missing_standard_streams();

}  // namespace paneloom::platform::os
