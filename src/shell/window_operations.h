#pragma once
// The page's window operations and window events, the same for every shell: their names and
// answers, the listeners of "window.resized" and "window.close_requested", the wait for a page that
// was asked to close, and the rule that only a single press still held moves the window.
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/native_window.h"
#include "shell/request_router.h"

namespace paneloom::shell {

class WindowOperations final : public ShellOperations {
 public:
  using Emit = std::function<void(std::string_view name, std::string payload_json)>;

  /** The page gives itself about a second to save before it closes; this is for one that never does. */
  static constexpr std::chrono::milliseconds kPageCloseWait{1500};

  /** The operations the page may ask for, as `perform` and `perform_later` match them. */
  static std::vector<std::string_view> operation_names();

  /** Those the permission "default" grants; any other is granted by naming it. */
  static std::vector<std::string_view> default_operations();

  /** Takes over `window`'s events; `emit` carries an event into the page. Both outlive this. */
  WindowOperations(NativeWindow& window, Emit emit);
  WindowOperations(const WindowOperations&) = delete;
  WindowOperations& operator=(const WindowOperations&) = delete;

  /**
   * Closes the window as the system's close does: a page that listens first writes what it still
   * holds and closes it itself, within the wait; otherwise at once.
   */
  void request_close();

  /** Closes the window without asking the page first. */
  void close_now();

  /** A new page starts without listeners. */
  void forget_listeners();

  Result<nlohmann::json> perform(std::string_view operation, const nlohmann::json& args) override;
  bool perform_later(std::string_view operation, const nlohmann::json& args,
                     std::function<void(Result<nlohmann::json>)> done) override;

 private:
  // The table of operations: each one's name, grant and handler, in the source.
  struct Table;

  struct Press {
    PointerPress at;
    int count = 0;  // 1 for a single press, 2 for the second of a double press, …
    bool held = false;
  };

  void pressed(const PointerPress& press);
  void released(unsigned button);
  void resized(int width, int height);
  /** true when the page was asked and the close waits for it. */
  bool ask_page_to_close();
  Result<nlohmann::json> change_subscription(const nlohmann::json& args, int delta);
  Status start_dragging();

  NativeWindow& window_;
  const Emit emit_;
  Press press_;
  int resized_listeners_ = 0;
  int close_listeners_ = 0;
  bool closing_ = false;     // the close goes through: the page asked for it, or stopped answering
  bool close_wait_ = false;  // a close request the page has not yet answered
};

}  // namespace paneloom::shell
