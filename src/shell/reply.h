#pragma once
// The means to answer one command request from the page, exactly once.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/json_text.h"

namespace paneloom::shell {

/** ok: `json` is the result as JSON text; otherwise it is the error text as a JSON string. */
struct Answer {
  bool ok;
  std::string json;
};

/**
 * Move-only. May be answered from any thread (the shell carries the answer to the page's thread).
 * A second answer is ignored. Dropping it unanswered calls no sink; the shell then rejects the
 * page's call with "the call ended without an answer".
 */
class Reply {
 public:
  using Sink = std::function<void(Answer)>;

  Reply() = default;
  explicit Reply(Sink sink) : sink_(std::make_unique<Sink>(std::move(sink))) {}
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&&) noexcept = default;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  void resolve(const nlohmann::json& value) { answer(Answer{true, base::json_text(value)}); }
  /** For results whose member order matters. */
  void resolve(const nlohmann::ordered_json& value) { answer(Answer{true, base::json_text(value)}); }
  void reject(const std::string& text) { answer(Answer{false, base::json_text(nlohmann::json(text))}); }
  bool answered() const { return !sink_; }

 private:
  void answer(Answer answer) {
    if (!sink_) return;
    auto sink = std::move(sink_);
    (*sink)(std::move(answer));
  }

  std::unique_ptr<Sink> sink_;
};

}  // namespace paneloom::shell
