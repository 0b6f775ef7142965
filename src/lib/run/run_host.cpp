#include "lib/run/run_host.h"

#include <cstdio>
#include <cstdlib>

#include "lib/dispatch/dispatcher.h"
#include "platform/window/app_builder.h"
#include "pty/pty_manager.h"

namespace paneloom {

void run_host() {
  window::AppBuilder builder;
  builder.manage(std::make_shared<pty::PtyManager>());
  builder.set_command_handler(dispatch_command);
  window::AppContext context;
  context.product_name = "Paneloom";
  context.identifier = "com.tavic.paneloom";
  context.window.title = "Paneloom";
  context.window.width = 1000;
  context.window.height = 680;
  context.window.decorations = false;
  auto app = std::move(builder).build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "error while running the application: %s\n", app.error().c_str());
    std::exit(101);
  }
  std::move(app).value().run();
}

}  // namespace paneloom
