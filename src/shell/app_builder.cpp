#include "shell/app_builder.h"

namespace paneloom::shell {

AppBuilder::AppBuilder()
    : state_(std::make_shared<ManagedState>()), handler_([](CommandRequest) { return false; }) {}

void AppBuilder::set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

void AppBuilder::on_page_replaced(std::function<void()> hook) { page_replaced_ = std::move(hook); }

}  // namespace paneloom::shell
