// The app with one extra command for the channel benchmark: `bench_flood` {channel, bytes} sends
// `bytes` of terminal output on the page's channel as 8 KiB data messages from a worker thread (as a
// shell's output pump does), then an exit message. Everything else is the real host.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/dispatch/dispatcher.h"
#include "lib/run/app_context_builder.h"
#include "lib/run/embedded_interface.h"
#include "platform/window/app_shell.h"
#include "pty/pty_event.h"
#include "pty/pty_manager.h"
#include "shell/app_builder.h"
#include "shell/automation_opt_in.h"

namespace {

using namespace paneloom;

bool flood(shell::CommandRequest& request) {
  const auto& args = std::get<nlohmann::json>(request.payload);
  const std::string reference = args.value("channel", "");
  const std::string prefix(shell::kChannelPrefix);
  if (!reference.starts_with(prefix) || !args.contains("bytes")) return false;
  const auto channel = request.app->channel(std::stoull(reference.substr(prefix.size())));
  const auto total = args["bytes"].get<std::uint64_t>();

  // The worker owns its channel until the flood is sent or the page stops listening.
  std::thread([channel, total] {
    std::vector<std::uint8_t> chunk(8192);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(32 + (i * 7919) % 95);
    for (std::uint64_t sent = 0; sent < total; sent += chunk.size())
      if (!channel->send_with_bytes(pty::kPtyDataPrefix, chunk, pty::kPtyDataSuffix)) return;
    channel->send(pty::encode_pty_exit(0));
  }).detach();
  request.reply.resolve(nlohmann::json(nullptr));
  return true;
}

}  // namespace

int main() {
  shell::AppBuilder builder;
  builder.manage(std::make_shared<pty::PtyManager>());
  builder.set_command_handler([](shell::CommandRequest request) {
    if (request.name != "bench_flood") return dispatch_command(std::move(request));
    if (!flood(request)) request.reply.reject("bench_flood expects {channel, bytes}");
    return true;
  });
  auto window_shell = platform::window::open_window_shell(shell::automation_opted_in());
  if (!window_shell) {
    std::fprintf(stderr, "%s\n", window_shell.error().c_str());
    return 101;
  }
  std::move(builder)
      .build(build_app_context(generated::embedded_interface_files()), std::move(window_shell).value())
      .run();
}
