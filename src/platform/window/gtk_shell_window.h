#pragma once
// The main window (GTK side): frameless, with its minimum size, icon and theme, resize edges of its
// own, the page's window operations and the resized notification.
#include <gtk/gtk.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/result.h"
#include "shell/app_context.h"
#include "shell/request_router.h"

namespace paneloom::platform::window {

class ShellWindow final : public shell::ShellOperations {
 public:
  /** `content` (the web view) fills the window; the window lives until the process ends. */
  ShellWindow(const shell::WindowConfig& config, const shell::WindowIcon& icon, GtkWidget* content);
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;

  GtkWindow* gtk_window() const { return window_; }

  /** Called after every change of the window's size or maximised state while the page listens. */
  void on_resized(std::function<void(int width, int height)> handler) { resized_ = std::move(handler); }

  /**
   * Called when the system asks the window to close while the page listens: the page writes what it
   * still holds and closes the window itself; one that has not within the wait is closed anyway.
   */
  void on_close_requested(std::function<void()> handler) { close_requested_ = std::move(handler); }

  /**
   * Closes the window as the system's close does: a page that listens first writes what it still
   * holds and closes it itself, within the wait; otherwise at once.
   */
  void request_close();

  /** Closes the window without asking the page first. */
  void close_now();

  /** A new page starts without listeners. */
  void forget_listeners() {
    resized_listeners_ = 0;
    close_listeners_ = 0;
  }

  Result<nlohmann::json> perform(std::string_view operation, const nlohmann::json& args) override;
  bool perform_later(std::string_view operation, const nlohmann::json& args,
                     std::function<void(Result<nlohmann::json>)> done) override;

 private:
  struct Press {
    guint button = 0;
    gdouble x_root = 0;
    gdouble y_root = 0;
    guint32 time = 0;
    int count = 0;  // 1 for a single press, 2 for the second of a double press, …
    bool held = false;
  };

  void add_resize_edges(GtkOverlay* overlay, bool resizable);
  Result<nlohmann::json> change_subscription(const nlohmann::json& args, int delta);
  void toggle_maximize();
  Status start_dragging();
  bool primary_button_down() const;
  void notify_resized();

  static gboolean on_content_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_content_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_edge_press(GtkWidget* edge, GdkEventButton* event, gpointer self);
  static void on_edge_realize(GtkWidget* edge, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  /** true when the page was asked and the close waits for it. */
  bool ask_page_to_close();
  static gboolean on_close_wait_over(gpointer self);

  GtkWindow* window_ = nullptr;
  std::vector<GtkWidget*> edges_;
  Press press_;
  int resized_listeners_ = 0;
  int close_listeners_ = 0;
  bool closing_ = false;  // the close goes through: the page asked for it, or stopped answering
  guint close_wait_ = 0;  // the timer of a close request the page has not yet answered
  int width_ = 0;
  int height_ = 0;
  std::function<void(int, int)> resized_;
  std::function<void()> close_requested_;
};

}  // namespace paneloom::platform::window
