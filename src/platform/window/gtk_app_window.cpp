/*
 * Builds the GTK main window around the web view and reports what happens to it through the
 * window's events: primary presses and all releases on the content, size and maximised changes,
 * and close requests. When native decorations are off, eight event boxes layered over the content
 * start the system's resize drags, and they are hidden while the window is maximised or not
 * resizable. A close wait runs on one GLib timer whose callback runs at most once. A clipboard
 * read passes one heap-allocated completion through a chain of GTK callbacks, and the callback
 * that finishes the read frees it.
 */
#include "platform/window/gtk_app_window.h"

#include <array>
#include <cstdint>
#include <memory>

namespace paneloom::platform::window {

namespace {

constexpr int kEdge = 4;     // px of the window's border that resize it
constexpr int kCorner = 10;  // px of each corner that resize diagonally

// A width or height of -1 leaves that size unrequested, so with FILL alignment a side strip spans
// the whole side; corners are kCorner wide and kEdge tall.
struct EdgeSpec {
  GdkWindowEdge edge;
  GtkAlign halign;
  GtkAlign valign;
  int width;
  int height;
  const char* cursor;
};

// Sides first, corners last so they lie on top where they overlap.
constexpr std::array<EdgeSpec, 8> kEdges = {{
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kEdge, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kEdge, "s-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, kEdge, -1, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, kEdge, -1, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, kCorner, kEdge, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, kCorner, kEdge, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, kCorner, kEdge, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, kCorner, kEdge, "se-resize"},
}};

using TextDone = std::function<void(std::string)>;

// The generic TEXT target leaves the encoding to the owner: the reply's type names it, and an owner
// that answers with the type TEXT itself sends UTF-8 or, failing that, Latin-1 (as STRING).
void on_generic_text(GtkClipboard*, GtkSelectionData* data, gpointer pending) {
  // Taking ownership here frees the completion made by read_clipboard once this last callback of
  // the chain has run.
  std::unique_ptr<TextDone> done(static_cast<TextDone*>(pending));
  std::string text;
  // GTK's own conversion comes first; if it yields nothing, raw 8-bit bytes are taken as UTF-8
  // when valid, else converted from Latin-1, and any other reply leaves the text empty.
  if (gchar* converted = reinterpret_cast<gchar*>(gtk_selection_data_get_text(data))) {
    text = converted;
    g_free(converted);
  } else if (gtk_selection_data_get_format(data) == 8 && gtk_selection_data_get_length(data) > 0) {
    const auto* bytes = reinterpret_cast<const gchar*>(gtk_selection_data_get_data(data));
    const auto length = static_cast<gssize>(gtk_selection_data_get_length(data));
    // For example the four bytes "caf" plus 0xE9 are not valid UTF-8, so they take the Latin-1
    // branch and become "café" in UTF-8.
    if (g_utf8_validate(bytes, length, nullptr)) {
      text.assign(bytes, static_cast<std::size_t>(length));
    } else if (gchar* latin = g_convert(bytes, length, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr)) {
      text = latin;
      g_free(latin);
    }
  }
  (*done)(std::move(text));
}

// When GTK found no text in any form it knows, the same completion is handed on to the TEXT
// request instead of being freed, so exactly one callback deletes it.
void on_text(GtkClipboard* clipboard, const gchar* text, gpointer pending) {
  if (text != nullptr) {
    std::unique_ptr<TextDone> done(static_cast<TextDone*>(pending));
    (*done)(text);
    return;
  }
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string("TEXT"), &on_generic_text, pending);
}

/**
 * The clipboard's text in whichever form its owner offers it, as UTF-8; the empty text when there
 * is no owner or nothing that reads as text. GTK asks for UTF8_STRING and then its other text forms in
 * turn (the web view's own reading takes text/plain only); the generic TEXT is asked for last.
 */
void read_clipboard(GtkClipboard* clipboard, TextDone done) {
  // The completion goes on the heap because it must outlive this call until GTK answers; on_text
  // or on_generic_text deletes it.
  gtk_clipboard_request_text(clipboard, &on_text, new TextDone(std::move(done)));
}

}  // namespace

GtkAppWindow::GtkAppWindow(const shell::WindowConfig& config, const shell::WindowIcon& icon,
                           GtkWidget* content) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  gtk_window_set_decorated(window_, config.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(window_, config.resizable ? TRUE : FALSE);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);

  // The icon is used only when its pixels are exactly width × height × 4 RGBA bytes, e.g. 32 × 32
  // needs 4096; otherwise the window gets no icon.
  if (icon.width > 0 && icon.rgba.size() == static_cast<std::size_t>(icon.width) * icon.height * 4) {
    // g_bytes_new_static does not copy, so the icon's pixels must stay alive as long as the pixbuf
    // does; the window holds its own reference to the pixbuf, so both local references are
    // dropped.
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                  icon.width * 4);
    g_bytes_unref(bytes);
    gtk_window_set_icon(window_, pixbuf);
    g_object_unref(pixbuf);
  }

  // The overlay holds the content so that the resize edges can be layered over it.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  // Without native decorations nothing else resizes the window, so its border does.
  if (!config.decorations) add_resize_edges(GTK_OVERLAY(overlay), config.resizable);

  // Kept so double_click_limits can read the settings that apply to the web view.
  content_ = content;
  // These events must be enabled on the content for the press and release handlers below to
  // receive anything.
  gtk_widget_add_events(content, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(content, "button-press-event", G_CALLBACK(&GtkAppWindow::on_content_press), this);
  g_signal_connect(content, "button-release-event", G_CALLBACK(&GtkAppWindow::on_content_release), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkAppWindow::on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkAppWindow::on_state), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkAppWindow::on_delete), this);
  // Only the overlay's tree is shown here; the window appears when the shell presents it.
  gtk_widget_show_all(overlay);
}

// Each edge stores its GDK edge and cursor name as object data, read back on realize and on press.
void GtkAppWindow::add_resize_edges(GtkOverlay* overlay, bool resizable) {
  for (const EdgeSpec& spec : kEdges) {
    GtkWidget* edge = gtk_event_box_new();
    gtk_widget_set_halign(edge, spec.halign);
    gtk_widget_set_valign(edge, spec.valign);
    gtk_widget_set_size_request(edge, spec.width, spec.height);
    g_object_set_data(G_OBJECT(edge), "paneloom-edge", GINT_TO_POINTER(static_cast<int>(spec.edge)));
    g_object_set_data(G_OBJECT(edge), "paneloom-cursor", const_cast<char*>(spec.cursor));
    g_signal_connect(edge, "realize", G_CALLBACK(&GtkAppWindow::on_edge_realize), nullptr);
    g_signal_connect(edge, "button-press-event", G_CALLBACK(&GtkAppWindow::on_edge_press), this);
    gtk_overlay_add_overlay(overlay, edge);
    // For a non-resizable window, no_show_all keeps the edges hidden when the overlay's tree is
    // shown.
    gtk_widget_set_no_show_all(edge, resizable ? FALSE : TRUE);
    edges_.push_back(edge);
  }
}

// A cursor needs the edge's own GdkWindow, which exists only once it is realised; an unknown name
// gives null, and the edge keeps its parent's cursor.
void GtkAppWindow::on_edge_realize(GtkWidget* edge, gpointer) {
  GdkWindow* window = gtk_widget_get_window(edge);
  const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(edge), "paneloom-cursor"));
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), name);
  gdk_window_set_cursor(window, cursor);
  if (cursor != nullptr) g_object_unref(cursor);
}

gboolean GtkAppWindow::on_edge_press(GtkWidget* edge, GdkEventButton* event, gpointer data) {
  auto& self = *static_cast<GtkAppWindow*>(data);
  // Only a single primary press starts a drag, and a maximised window is not resized; FALSE leaves
  // the press unhandled.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (gtk_window_is_maximized(self.window_)) return FALSE;
  const auto side =
      static_cast<GdkWindowEdge>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(edge), "paneloom-edge")));
  gtk_window_begin_resize_drag(self.window_, side, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                               event->time);
  return TRUE;
}

shell::DoubleClickLimits GtkAppWindow::double_click_limits() const {
  // These starting values are what is returned if the settings do not fill them.
  gint double_click_time = 400;
  gint double_click_distance = 5;
  g_object_get(gtk_widget_get_settings(content_), "gtk-double-click-time", &double_click_time,
               "gtk-double-click-distance", &double_click_distance, nullptr);
  return shell::DoubleClickLimits{static_cast<std::uint32_t>(double_click_time), double_click_distance};
}

gboolean GtkAppWindow::on_content_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& self = *static_cast<GtkAppWindow*>(data);
  // The page asks to move the window a moment after the press; the system needs the press itself.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  // The root position and time are kept in the press so begin_move can hand them back to the
  // system; FALSE lets the web view handle the press too.
  if (self.events_.pressed)
    self.events_.pressed(shell::PointerPress{event->button, event->x_root, event->y_root, event->time});
  return FALSE;
}

gboolean GtkAppWindow::on_content_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& self = *static_cast<GtkAppWindow*>(data);
  // Releases of any button are reported, unlike presses.
  if (self.events_.released) self.events_.released(event->button);
  return FALSE;
}

gboolean GtkAppWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto& self = *static_cast<GtkAppWindow*>(data);
  // configure-event also fires on moves; only a size change is reported, so moving an 800 × 600
  // window without resizing it reports nothing.
  if (event->width != self.width_ || event->height != self.height_) {
    self.width_ = event->width;
    self.height_ = event->height;
    self.notify_resized();
  }
  return FALSE;
}

gboolean GtkAppWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& self = *static_cast<GtkAppWindow*>(data);
  const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  // The edges show only while the window is resizable and not maximised.
  for (GtkWidget* edge : self.edges_)
    gtk_widget_set_visible(edge, !maximized && gtk_window_get_resizable(self.window_));
  // The maximised flag may settle after the size did; the page re-reads it on every notification.
  if ((event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0)
    self.notify_resized();
  return FALSE;
}

void GtkAppWindow::notify_resized() {
  if (events_.resized) events_.resized(width_, height_);
}

gboolean GtkAppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  const auto& events = static_cast<GtkAppWindow*>(data)->events_;
  // TRUE stops GTK's default close; with no handler, or a handler returning false, the window
  // closes at once.
  return events.close_requested && events.close_requested() ? TRUE : FALSE;
}

void GtkAppWindow::start_close_wait(std::chrono::milliseconds wait, std::function<void()> over) {
  // Any earlier wait is removed first, so at most one timer and one pending callback exist.
  cancel_close_wait();
  close_wait_over_ = std::move(over);
  close_wait_ = g_timeout_add(static_cast<guint>(wait.count()), &GtkAppWindow::on_close_wait_over, this);
}

void GtkAppWindow::cancel_close_wait() {
  if (close_wait_ == 0) return;
  g_source_remove(close_wait_);
  close_wait_ = 0;
}

gboolean GtkAppWindow::on_close_wait_over(gpointer data) {
  auto& self = *static_cast<GtkAppWindow*>(data);
  // The id is cleared before the callback runs, so a cancel_close_wait made from inside it removes
  // nothing; the callback is moved into a local so this timer runs it at most once.
  self.close_wait_ = 0;
  const auto over = std::move(self.close_wait_over_);
  if (over) over();
  // G_SOURCE_REMOVE makes the timer fire only once.
  return G_SOURCE_REMOVE;
}

// This goes through delete-event as the system's close does, so on_delete still asks the handler.
void GtkAppWindow::close() { gtk_window_close(window_); }

bool GtkAppWindow::is_maximized() const { return gtk_window_is_maximized(window_) == TRUE; }

void GtkAppWindow::minimize() { gtk_window_iconify(window_); }

void GtkAppWindow::maximize() { gtk_window_maximize(window_); }

void GtkAppWindow::unmaximize() { gtk_window_unmaximize(window_); }

// Reads the pointer's current button state rather than tracking events; before the window is
// realised it has no GdkWindow, and the answer is false.
bool GtkAppWindow::primary_button_down() const {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (window == nullptr) return false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  GdkModifierType buttons{};
  gdk_window_get_device_position(window, pointer, nullptr, nullptr, &buttons);
  return (buttons & GDK_BUTTON1_MASK) != 0;
}

// The press kept by on_content_press supplies the button, root position and timestamp the system
// needs to start the move.
void GtkAppWindow::begin_move(const shell::PointerPress& press) {
  gtk_window_begin_move_drag(window_, static_cast<gint>(press.button), static_cast<gint>(press.x),
                             static_cast<gint>(press.y), press.time_ms);
}

// Reads the CLIPBOARD selection, not the primary selection.
void GtkAppWindow::read_clipboard_text(std::function<void(std::string text)> done) {
  read_clipboard(gtk_widget_get_clipboard(GTK_WIDGET(window_), GDK_SELECTION_CLIPBOARD), std::move(done));
}

}  // namespace paneloom::platform::window
