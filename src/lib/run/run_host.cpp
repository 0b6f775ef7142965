#include "lib/run/run_host.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "lib/dispatch/dispatcher.h"
#include "lib/run/app_context_builder.h"
#include "lib/run/context_thread.h"
#include "lib/run/embedded_interface.h"
#include "platform/os/descriptor_limit.h"
#include "platform/window/app_shell.h"
#include "pty/pty_manager.h"
#include "shell/app_builder.h"
#include "shell/automation_opt_in.h"

namespace paneloom::lib::run {

namespace {

constexpr const char* kContextThreadName = "app-context";

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(101);
}

}  // namespace

void run_sequence(const ContextBuilder& build_context) {
  shell::AppBuilder builder;
  auto sessions = std::make_shared<pty::PtyManager>();
  builder.manage(sessions);
  builder.set_command_handler(lib::dispatch::dispatch_command);
  // A page that is gone (reloaded, or its process crashed) shows none of its panes any more; the
  // new page starts its own sessions, under the same pane ids.
  builder.on_page_replaced([sessions] { sessions->kill_all(); });
  shell::EmbeddedFiles files = generated::embedded_interface_files();

  // The context thread owns `files` until it hands back the context; the main thread only waits.
  std::optional<shell::AppContext> context;
  const Status started = platform::os::run_on_thread(kContextThreadName, kContextStackBytes, [&] {
    try {
      context = build_context(std::move(files));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "thread '%s' panicked: %s\n", kContextThreadName, error.what());
    }
  });
  if (!started) fail("unable to create thread with 8MiB stack: " + started.error());
  if (!context) fail("the generated application context failed during creation");

  auto window_shell = platform::window::open_window_shell(shell::automation_opted_in());
  if (!window_shell) fail("error while running the application: " + window_shell.error());
  std::move(builder).build(std::move(*context), std::move(window_shell).value()).run();
}

void run_host() {
  // Every pane holds descriptors of its own: the usual soft limit would cap the panes far too low.
  platform::os::raise_descriptor_limit();
  // While no other thread runs: nothing may read the environment as it changes.
  platform::window::prepare_web_engine();
  run_sequence(build_app_context);
}

}  // namespace paneloom::lib::run
