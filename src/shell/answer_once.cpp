/*
 * The atomic exchange lets only the first answer or reject through. The destructor's reject then
 * does nothing once an answer was given.
 */
#include "shell/answer_once.h"

#include <nlohmann/json.hpp>

#include "base/json_text.h"

namespace paneloom::shell {

AnswerOnce::AnswerOnce(std::function<void(Answer)> deliver) : deliver_(std::move(deliver)) {}

AnswerOnce::~AnswerOnce() { reject("the call ended without an answer"); }

bool AnswerOnce::answer(Answer answer) {
  if (answered_.exchange(true)) return false;
  // The callback is moved out before the call, so it and its captures are released when this call
  // returns.
  auto deliver = std::move(deliver_);
  deliver(std::move(answer));
  return true;
}

bool AnswerOnce::reject(const std::string& text) {
  return answer(Answer{false, base::json_text(nlohmann::json(text))});
}

}  // namespace paneloom::shell
