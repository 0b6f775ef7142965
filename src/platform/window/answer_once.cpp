/*
 * Delivers a call's answer at most once; any later answer or reject returns false, and destruction
 * rejects a call still unanswered.
 */
#include "platform/window/answer_once.h"

#include <nlohmann/json.hpp>

namespace paneloom::window {

AnswerOnce::AnswerOnce(std::function<void(Answer)> deliver) : deliver_(std::move(deliver)) {}

AnswerOnce::~AnswerOnce() { reject("the call ended without an answer"); }

bool AnswerOnce::answer(Answer answer) {
  // The atomic exchange lets exactly one caller through, even across threads.
  if (answered_.exchange(true)) return false;
  auto deliver = std::move(deliver_);
  deliver(std::move(answer));
  return true;
}

bool AnswerOnce::reject(const std::string& text) {
  return answer(
      Answer{false, nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
}

}  // namespace paneloom::window
