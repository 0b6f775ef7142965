/*
 * Assembles the page channels, window operations and request router, and forwards page events to
 * them: call text is parsed then routed, and a replaced page resets channels and event listeners
 * before the application's own hook runs.
 */
#include "shell/shell_core.h"

#include "shell/shell_app_handle.h"

namespace paneloom::shell {

// router_ takes channels_.hub() and operations_ by reference, so both are declared before it.
ShellCore::ShellCore(const AppContext& context, ShellParts parts, ScriptHost& page, NativeWindow& window)
    : page_replaced_(std::move(parts.page_replaced)),
      channels_(page),
      operations_(window, [this](std::string_view name,
                                 std::string payload) { channels_.emit_event(name, payload); }),
      router_(context.permissions, context.window.label, channels_.hub(), operations_,
              std::move(parts.handler),
              std::make_shared<ShellAppHandle>(std::move(parts.state), channels_.hub(),
                                               context.identity.identifier)) {}

void ShellCore::call(std::string text, std::shared_ptr<AnswerOnce> answer) {
  auto parsed = parse_page_call(text);
  if (!parsed) {
    answer->reject(parsed.error());
    return;
  }
  router_.route(std::move(parsed).value(), std::move(answer));
}

void ShellCore::page_replaced() {
  channels_.page_replaced();
  operations_.forget_listeners();
  if (page_replaced_) page_replaced_();
}

}  // namespace paneloom::shell
