#pragma once
// Routes each call from the page: channel plumbing, the shell's own operations (checked against the
// grant) and, for everything else, the host's command handler. Any shell's; runs on the main thread.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/answer_once.h"
#include "shell/app_handle.h"
#include "shell/channel_hub.h"
#include "shell/command_request.h"
#include "shell/permissions.h"

namespace paneloom::shell {

/** The page sends `{"cmd": <name>, "args": <JSON>}` as text; see parse_call_text for its limits. */
struct PageCall {
  std::string name;
  nlohmann::json args;
};

Result<PageCall> parse_page_call(std::string_view text);

/** The shell's own operations on its window, performed on the main thread. */
class ShellOperations {
 public:
  virtual ~ShellOperations() = default;
  virtual Result<nlohmann::json> perform(std::string_view operation, const nlohmann::json& args) = 0;

  /**
   * Starts an operation whose answer comes later, from the main loop (the clipboard's owner answers
   * in its own time), and calls `done` once with it; false when `operation` is not one of those.
   */
  virtual bool perform_later(std::string_view /*operation*/, const nlohmann::json& /*args*/,
                             std::function<void(Result<nlohmann::json>)> /*done*/) {
    return false;
  }
};

class RequestRouter {
 public:
  RequestRouter(const PermissionAuthority& permissions, std::string window_label, ChannelHub& channels,
                ShellOperations& operations, CommandHandler handler, std::shared_ptr<AppHandle> app);

  /** Answers `answer` exactly once, now or later (host commands may answer from another thread). */
  void route(PageCall call, std::shared_ptr<AnswerOnce> answer);

 private:
  Status route_channel_call(const PageCall& call);

  const PermissionAuthority& permissions_;
  const std::string window_label_;
  ChannelHub& channels_;
  ShellOperations& operations_;
  CommandHandler handler_;
  std::shared_ptr<AppHandle> app_;
};

}  // namespace paneloom::shell
