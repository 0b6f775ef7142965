#pragma once
// Settings that the web engine reads only from its environment, when its processes start:
// - The script engine sizes its heap from the machine's memory. Sized as for a small machine it
//   collects sooner: during a flood of output the web process stays smaller and `cat` runs faster
//   (fewer fresh pages to fault in).
// - The page is painted on the processor, not through GL: where GL is software (as on machines
//   without a graphics card) that is as fast and keeps less in the web process.
// - Where the only GL is software, it draws on the compositor's own thread: Mesa's software GL
//   otherwise spreads every frame over threads of its own, which during a flood of output take
//   more processor time than the page, keep more threads waiting to run and make `cat` slower.
//   Turning compositing off instead moves the painting onto the page's thread, which is slower
//   still. A graphics card's GL never reads the variable; it is not set there at all.
// They stay in the host's environment for every web process, a restarted one too; shells started
// later never get them.
#include <filesystem>
#include <string_view>
#include <vector>

namespace paneloom::platform::window {

struct WebProcessVariable {
  std::string_view name;
  std::string_view value;
};

/** Whether `dri_folder` (the kernel's /dev/dri) holds a render node, through which GL reaches a card. */
bool has_render_node(const std::filesystem::path& dri_folder);

/** The variables for the web processes, given whether GL can reach a graphics card. */
std::vector<WebProcessVariable> web_process_variables(bool hardware_gl);

/** Sets each variable the user's environment does not give. Before any other thread starts. */
void tune_web_processes();

}  // namespace paneloom::platform::window
