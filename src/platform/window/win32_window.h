#pragma once
// The main window on Windows: frameless with the system's own resize border, snap and maximise
// (its styles keep WS_THICKFRAME, WS_CAPTION and WS_MAXIMIZEBOX; WM_NCCALCSIZE gives the page the
// window but its invisible sizing border, and a thin child over the page's top edge resizes from
// there), its page the configured size for its monitor's DPI, placed by the system; what the
// page's window operations ask of it, and what it tells them (resized, close requested). Main
// thread only.
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/app_context.h"
#include "shell/native_window.h"

namespace paneloom::platform::window {

class Win32Window final : public shell::NativeWindow {
 public:
  /** The window, hidden until `show`; `instance` holds the program's icon group (id 1), if any. */
  static Result<std::unique_ptr<Win32Window>> create(const shell::WindowConfig& config,
                                                     const shell::WindowIcon& icon, HINSTANCE instance);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND hwnd() const { return hwnd_; }
  void show();

  /** Where the web view goes, in client coordinates: the whole client area. */
  RECT content_bounds() const;
  /**
   * Puts the thin window over the page's top edge back above the children made since (the web
   * view's windows); a child that tells its parent it was made is put below it unasked.
   */
  void raise_top_edge() { place_top_edge(); }
  /** Called with the new content bounds whenever they change (size, DPI, maximised state). */
  void on_layout(std::function<void(RECT content)> handler) { layout_ = std::move(handler); }

  /** Called after the window moved (the web view's popups follow it). */
  void on_moved(std::function<void()> handler) { moved_ = std::move(handler); }

  /** Called once the window is gone. */
  void on_destroyed(std::function<void()> handler) { destroyed_ = std::move(handler); }

  /** The page's drag regions in client coordinates: there the window answers as its caption. */
  void set_drag_regions(std::vector<RECT> regions) { drag_regions_ = std::move(regions); }

  // What the page's window operations ask of it; `resized` comes in pixels at 96 DPI.
  bool is_maximized() const override;
  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void toggle_maximize();
  /** Closes the window without asking the page first. */
  void close() override;
  bool primary_button_down() const override;
  /** The system's move loop, as a press on the caption: the window also snaps to the monitor's edges. */
  void begin_move(const shell::PointerPress& press) override;
  shell::DoubleClickLimits double_click_limits() const override;
  /** The web view takes the presses, so they are read when the page asks to move the window. */
  std::optional<shell::PointerPress> press_now() const override;
  void start_close_wait(std::chrono::milliseconds wait, std::function<void()> over) override;
  void cancel_close_wait() override;
  void read_clipboard_text(std::function<void(std::string text)> done) override;
  void drag_region_maximize() { toggle_maximize(); }

 private:
  explicit Win32Window(const shell::WindowConfig& config)
      : resizable_(config.resizable),
        frameless_(!config.decorations),
        dark_(config.dark_theme),
        min_size_{config.min_width, config.min_height} {}

 public:
  // The classes' window procedures (public only for the class registration).
  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK top_edge_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  /** At the end of the user's session: closes as the system's close does, and returns once closed. */
  void close_with_session();
  void set_icons(const shell::WindowIcon& icon, HINSTANCE instance);
  void size_for_dpi(const shell::WindowConfig& config);
  void notify_layout();
  Status create_top_edge();
  /** Kept above the web view's windows, over the page's top edge; hidden while maximised. */
  void place_top_edge();
  /** The sizing border beside the page, in pixels of the window's DPI (0 if it does not resize). */
  int resize_border() const;
  /** The window's size for a page of `client` at 96 DPI. */
  SIZE window_size_for(SIZE client) const;
  LRESULT hit_test(POINT screen) const;
  /** The answer to WM_NCCALCSIZE for the window's proposed rectangle. */
  RECT client_area(const RECT& proposed) const;

  HWND hwnd_ = nullptr;
  HWND top_edge_ = nullptr;  // a child: it goes with the window
  const bool resizable_;
  const bool frameless_;
  const bool dark_;
  const SIZE min_size_;                    // at 96 DPI
  std::function<void()> close_wait_over_;  // while a close request waits for the page
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  bool own_icons_ = false;  // made from the configuration's pixels, not loaded from resources
  SIZE last_client_{};
  bool last_maximized_ = false;
  std::vector<RECT> drag_regions_;
  std::function<void(RECT)> layout_;
  std::function<void()> moved_;
  std::function<void()> destroyed_;
};

}  // namespace paneloom::platform::window
