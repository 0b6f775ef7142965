#pragma once
// The answer to one page call, delivered through WebKit on the main loop whichever thread answers.
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/answer_once.h"

namespace paneloom::platform::window {

/** `value` is the received message: its script context makes the reply value. */
std::shared_ptr<shell::AnswerOnce> make_webkit_answer(WebKitScriptMessageReply* reply, JSCValue* value);

}  // namespace paneloom::platform::window
