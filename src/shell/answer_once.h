#pragma once
// One page call's answer: the first answer wins, and a call that nobody answered is rejected when
// its last holder lets go, so the page never waits for ever. Thread-safe.
#include <atomic>
#include <functional>
#include <string>

#include "shell/reply.h"

namespace paneloom::shell {

class AnswerOnce {
 public:
  /** `deliver` is called exactly once, from the thread that answers (or lets go last). */
  explicit AnswerOnce(std::function<void(Answer)> deliver);
  ~AnswerOnce();
  AnswerOnce(const AnswerOnce&) = delete;
  AnswerOnce& operator=(const AnswerOnce&) = delete;

  /** false when the call had been answered already (the answer is then dropped). */
  bool answer(Answer answer);
  bool resolve_json(std::string json) { return answer(Answer{true, std::move(json)}); }
  bool reject(const std::string& text);

 private:
  std::function<void(Answer)> deliver_;
  std::atomic<bool> answered_{false};
};

}  // namespace paneloom::shell
