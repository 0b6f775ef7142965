#pragma once
// The thread that made the environment, where every completion and event runs: posted to a
// message-only window of that thread and run from its message loop, one at a time.
#include <functional>

namespace paneloom::webview2_stand_in {

/** Makes the window on the calling thread (once); false when the system refuses it. */
bool adopt_main_thread();

/** Runs `task` later on that thread, from its message loop; from any thread. */
void post_to_main_thread(std::function<void()> task);

}  // namespace paneloom::webview2_stand_in
