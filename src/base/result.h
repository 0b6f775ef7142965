#pragma once
// The outcome of an operation whose failure reaches the interface as a plain text.
#include <string>
#include <utility>
#include <variant>

namespace paneloom::base {

struct Err {
  std::string text;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Err error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  const std::string& error() const { return std::get<1>(state_).text; }
  Err take_error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Err> state_;
};

/** Success without a value. */
using Status = Result<std::monostate>;

inline Status ok_status() { return std::monostate{}; }

}  // namespace paneloom::base

// Every layer speaks in results: they are named without their folder's prefix.
namespace paneloom {
using base::Err;
using base::ok_status;
using base::Result;
using base::Status;
}  // namespace paneloom
