#pragma once
// The main window as every shell's window operations see it: what it can do and what it tells. GTK's
// window and Win32's are the two; tests use a stand-in. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace paneloom::shell {

/** A press of a pointer button, in screen coordinates; `time_ms` on the system's clock. */
struct PointerPress {
  unsigned button = 0;
  double x = 0;
  double y = 0;
  std::uint32_t time_ms = 0;
};

/** How close in time and place a press must follow the last one to continue a double press. */
struct DoubleClickLimits {
  std::uint32_t time_ms = 400;
  int distance = 5;
};

/** What the window tells; each may be empty. */
struct NativeWindowEvents {
  /** The client area's size changed, or the maximised state did (in pixels at the page's scale). */
  std::function<void(int width, int height)> resized;
  /**
   * The system asks the window to close. True: the page was asked and the window stays open for
   * now; false: it closes at once.
   */
  std::function<bool()> close_requested;
  /** The primary button went down over the page (only windows that see the page's presses). */
  std::function<void(const PointerPress& press)> pressed;
  /** A button went up over the page. */
  std::function<void(unsigned button)> released;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  void set_events(NativeWindowEvents events) { events_ = std::move(events); }

  virtual bool is_maximized() const = 0;
  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  /** Closes the window without asking anyone. */
  virtual void close() = 0;

  virtual bool primary_button_down() const = 0;
  /** Hands the window to the system's move loop, as a press on its caption at `press` would. */
  virtual void begin_move(const PointerPress& press) = 0;
  virtual DoubleClickLimits double_click_limits() const = 0;
  /**
   * For a window that does not see the page's presses (the web view takes them): the primary
   * button's press as it stands now, or nothing when it is up. Others answer nothing.
   */
  virtual std::optional<PointerPress> press_now() const { return std::nullopt; }

  /** Calls `over` once after `wait` on the main loop, unless cancelled first. One at a time. */
  virtual void start_close_wait(std::chrono::milliseconds wait, std::function<void()> over) = 0;
  virtual void cancel_close_wait() = 0;

  /** Reads the clipboard's text and calls `done` once with it (empty when there is none). */
  virtual void read_clipboard_text(std::function<void(std::string text)> done) = 0;

 protected:
  NativeWindowEvents events_;
};

}  // namespace paneloom::shell
