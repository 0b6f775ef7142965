#pragma once
// The main window (GTK side): frameless, with its minimum size, icon and theme, resize edges of its
// own; what the page's window operations ask of it, and what it tells them.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/native_window.h"

namespace paneloom::platform::window {

class GtkAppWindow final : public shell::NativeWindow {
 public:
  /** `content` (the web view) fills the window; the window lives until the process ends. */
  GtkAppWindow(const shell::WindowConfig& config, const shell::WindowIcon& icon, GtkWidget* content);
  GtkAppWindow(const GtkAppWindow&) = delete;
  GtkAppWindow& operator=(const GtkAppWindow&) = delete;

  GtkWindow* gtk_window() const { return window_; }

  bool is_maximized() const override;
  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void close() override;
  bool primary_button_down() const override;
  void begin_move(const shell::PointerPress& press) override;
  shell::DoubleClickLimits double_click_limits() const override;
  void start_close_wait(std::chrono::milliseconds wait, std::function<void()> over) override;
  void cancel_close_wait() override;
  void read_clipboard_text(std::function<void(std::string text)> done) override;

 private:
  void add_resize_edges(GtkOverlay* overlay, bool resizable);
  void notify_resized();

  static gboolean on_content_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_content_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_edge_press(GtkWidget* edge, GdkEventButton* event, gpointer self);
  static void on_edge_realize(GtkWidget* edge, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_close_wait_over(gpointer self);

  GtkWindow* window_ = nullptr;
  GtkWidget* content_ = nullptr;
  std::vector<GtkWidget*> edges_;
  guint close_wait_ = 0;  // the timer of a close request the page has not yet answered
  std::function<void()> close_wait_over_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace paneloom::platform::window
