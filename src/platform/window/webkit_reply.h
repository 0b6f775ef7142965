#pragma once
// The answer to one page call, delivered through WebKit on the main loop whichever thread answers.
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/window/answer_once.h"

namespace paneloom::window {

/** `value` is the received message: its script context makes the reply value. */
std::shared_ptr<AnswerOnce> make_webkit_answer(WebKitScriptMessageReply* reply, JSCValue* value);

}  // namespace paneloom::window
