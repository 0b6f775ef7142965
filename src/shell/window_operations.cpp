#include "shell/window_operations.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/json_text.h"

namespace paneloom::shell {

namespace {

using nlohmann::json;

constexpr std::string_view kResizedEvent = "window.resized";
constexpr std::string_view kCloseRequestedEvent = "window.close_requested";

}  // namespace

WindowOperations::WindowOperations(NativeWindow& window, Emit emit)
    : window_(window), emit_(std::move(emit)) {
  window_.set_events(NativeWindowEvents{
      .resized = [this](int width, int height) { resized(width, height); },
      .close_requested = [this] { return ask_page_to_close(); },
      .pressed = [this](const PointerPress& press) { pressed(press); },
      .released = [this](unsigned button) { released(button); },
  });
}

void WindowOperations::forget_listeners() {
  resized_listeners_ = 0;
  close_listeners_ = 0;
}

void WindowOperations::pressed(const PointerPress& press) {
  // The page asks to move the window a moment after the press; whether it continues a double press
  // is decided here, where the press itself is seen.
  const DoubleClickLimits limits = window_.double_click_limits();
  const Press& last = press_;
  const bool continues = last.count > 0 && press.time_ms - last.at.time_ms <= limits.time_ms &&
                         std::abs(press.x - last.at.x) <= limits.distance &&
                         std::abs(press.y - last.at.y) <= limits.distance;
  press_ = Press{press, continues ? last.count + 1 : 1, true};
}

void WindowOperations::released(unsigned button) {
  if (button == press_.at.button) press_.held = false;
}

void WindowOperations::resized(int width, int height) {
  if (resized_listeners_ > 0)
    emit_(kResizedEvent, base::json_text(json{{"width", width}, {"height", height}}));
}

bool WindowOperations::ask_page_to_close() {
  if (closing_ || close_listeners_ == 0) return false;
  // Asked once; a second request while the page saves changes nothing.
  if (!close_wait_) {
    close_wait_ = true;
    window_.start_close_wait(kPageCloseWait, [this] {
      close_wait_ = false;
      close_now();
    });
    emit_(kCloseRequestedEvent, "null");
  }
  return true;
}

void WindowOperations::request_close() {
  if (closing_) return;  // already on its way; the window may be gone
  if (!ask_page_to_close()) close_now();
}

void WindowOperations::close_now() {
  closing_ = true;
  if (close_wait_) {
    window_.cancel_close_wait();
    close_wait_ = false;
  }
  window_.close();
}

Result<json> WindowOperations::change_subscription(const json& args, int delta) {
  const auto event = args.find("event");
  int* listeners = nullptr;
  if (event != args.end() && event->is_string()) {
    if (*event == kResizedEvent) listeners = &resized_listeners_;
    if (*event == kCloseRequestedEvent) listeners = &close_listeners_;
  }
  if (listeners == nullptr)
    return Err{"unknown event " + (event == args.end() ? std::string("(none)") : base::json_text(*event))};
  *listeners = std::max(0, *listeners + delta);
  return json(nullptr);
}

Status WindowOperations::start_dragging() {
  if (const auto now = window_.press_now()) pressed(*now);
  // Only a press still held moves the window: a move begun after the release would follow the
  // pointer until the next click. The second press of a double press maximises instead.
  if (!press_.held || press_.count % 2 == 0 || !window_.primary_button_down())
    return Err{"window.start_dragging needs the primary button held down"};
  press_.held = false;
  window_.begin_move(press_.at);
  return ok_status();
}

// A new operation is one row here; the page names it in its own table too.
struct WindowOperations::Table {
  using Done = std::function<void(Result<json>)>;
  using Now = Result<json> (*)(WindowOperations& self, const json& args);
  using Later = void (*)(WindowOperations& self, const json& args, Done done);

  enum class Grant { in_default, by_name };

  struct Row {
    std::string_view name;
    Grant grant;
    std::variant<Now, Later> handler;
  };

  template <void (NativeWindow::*change_window)()>
  static Result<json> change(WindowOperations& self, const json&) {
    (self.window_.*change_window)();
    return json(nullptr);
  }

  static Result<json> is_maximized(WindowOperations& self, const json&) {
    return json(self.window_.is_maximized());
  }

  static Result<json> toggle_maximize(WindowOperations& self, const json&) {
    if (self.window_.is_maximized()) {
      self.window_.unmaximize();
    } else {
      self.window_.maximize();
    }
    return json(nullptr);
  }

  static Result<json> close(WindowOperations& self, const json&) {
    self.close_now();
    return json(nullptr);
  }

  static Result<json> start_dragging(WindowOperations& self, const json&) {
    if (Status started = self.start_dragging(); !started) return std::move(started).take_error();
    return json(nullptr);
  }

  static Result<json> listen(WindowOperations& self, const json& args) {
    return self.change_subscription(args, +1);
  }

  static Result<json> unlisten(WindowOperations& self, const json& args) {
    return self.change_subscription(args, -1);
  }

  static void read_clipboard_text(WindowOperations& self, const json&, Done done) {
    self.window_.read_clipboard_text(
        [done = std::move(done)](std::string text) { done(json(std::move(text))); });
  }

  static constexpr Row kRows[] = {
      {"window.is_maximized", Grant::in_default, Now{is_maximized}},
      {"window.minimize", Grant::by_name, Now{change<&NativeWindow::minimize>}},
      {"window.maximize", Grant::by_name, Now{change<&NativeWindow::maximize>}},
      {"window.unmaximize", Grant::by_name, Now{change<&NativeWindow::unmaximize>}},
      {"window.toggle_maximize", Grant::by_name, Now{toggle_maximize}},
      {"window.close", Grant::by_name, Now{close}},
      {"window.start_dragging", Grant::by_name, Now{start_dragging}},
      // A double press on a drag region maximises or restores; the page asks for it by this name.
      {"window.drag_region_maximize", Grant::in_default, Now{toggle_maximize}},
      {"event.listen", Grant::in_default, Now{listen}},
      {"event.unlisten", Grant::in_default, Now{unlisten}},
      // The clipboard's text in whichever text form its owner offers; its owner answers in its own time.
      {"clipboard.read_text", Grant::by_name, Later{read_clipboard_text}},
  };

  // Exact bytes only: no case folding, no trimming.
  static const Row* find(std::string_view name) {
    for (const Row& row : kRows)
      if (row.name == name) return &row;
    return nullptr;
  }
};

std::vector<std::string_view> WindowOperations::operation_names() {
  std::vector<std::string_view> names;
  for (const Table::Row& row : Table::kRows) names.push_back(row.name);
  return names;
}

std::vector<std::string_view> WindowOperations::default_operations() {
  std::vector<std::string_view> names;
  for (const Table::Row& row : Table::kRows)
    if (row.grant == Table::Grant::in_default) names.push_back(row.name);
  return names;
}

bool WindowOperations::perform_later(std::string_view operation, const json& args,
                                     std::function<void(Result<json>)> done) {
  const Table::Row* row = Table::find(operation);
  const auto* later = row == nullptr ? nullptr : std::get_if<Table::Later>(&row->handler);
  if (later == nullptr) return false;
  (*later)(*this, args, std::move(done));
  return true;
}

Result<json> WindowOperations::perform(std::string_view operation, const json& args) {
  const Table::Row* row = Table::find(operation);
  const auto* now = row == nullptr ? nullptr : std::get_if<Table::Now>(&row->handler);
  if (now == nullptr) return Err{std::string(operation) + " is not available"};
  return (*now)(*this, args);
}

}  // namespace paneloom::shell
