#include "shell/window_operations.h"

#include <algorithm>
#include <cmath>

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

bool WindowOperations::perform_later(std::string_view operation, const json&,
                                     std::function<void(Result<json>)> done) {
  if (operation != "clipboard.read_text") return false;
  window_.read_clipboard_text([done = std::move(done)](std::string text) { done(json(std::move(text))); });
  return true;
}

Result<json> WindowOperations::perform(std::string_view operation, const json& args) {
  if (operation == "window.is_maximized") return json(window_.is_maximized());
  if (operation == "window.minimize") {
    window_.minimize();
  } else if (operation == "window.maximize") {
    window_.maximize();
  } else if (operation == "window.unmaximize") {
    window_.unmaximize();
  } else if (operation == "window.toggle_maximize" || operation == "window.drag_region_maximize") {
    if (window_.is_maximized()) {
      window_.unmaximize();
    } else {
      window_.maximize();
    }
  } else if (operation == "window.close") {
    close_now();
  } else if (operation == "window.start_dragging") {
    if (Status started = start_dragging(); !started) return std::move(started).take_error();
  } else if (operation == "event.listen") {
    return change_subscription(args, +1);
  } else if (operation == "event.unlisten") {
    return change_subscription(args, -1);
  } else {
    return Err{std::string(operation) + " is not available"};
  }
  return json(nullptr);
}

}  // namespace paneloom::shell
