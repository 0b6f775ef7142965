#pragma once
// What a window shell's application is made of besides its window and web view, the same for every
// shell: the page's channels and events, the window operations, the application handle commands
// get, and the router every call from the page goes through. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "shell/answer_once.h"
#include "shell/app_context.h"
#include "shell/command_request.h"
#include "shell/managed_state.h"
#include "shell/native_window.h"
#include "shell/page_channels.h"
#include "shell/request_router.h"
#include "shell/web_host.h"
#include "shell/window_operations.h"

namespace paneloom::shell {

struct ShellParts {
  std::shared_ptr<ManagedState> state;
  CommandHandler handler;
  /** What the old page owned ends here (see AppBuilder::on_page_replaced); may be empty. */
  std::function<void()> page_replaced;
};

class ShellCore {
 public:
  /** `context`, `page` and `window` outlive the core, which lives until the process ends. */
  ShellCore(const AppContext& context, ShellParts parts, ScriptHost& page, NativeWindow& window);
  ShellCore(const ShellCore&) = delete;
  ShellCore& operator=(const ShellCore&) = delete;

  /** A call from our own page, as text; answered through `answer`, now or later, from any thread. */
  void call(std::string text, std::shared_ptr<AnswerOnce> answer);

  /** A new document was committed, or the page's process went away. */
  void page_replaced();

  PageChannels& channels() { return channels_; }
  WindowOperations& window() { return operations_; }

 private:
  std::function<void()> page_replaced_;
  PageChannels channels_;
  WindowOperations operations_;
  RequestRouter router_;
};

}  // namespace paneloom::shell
