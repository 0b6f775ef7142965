#include "platform/window/win32_window.h"

#include <dwmapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/os/os_error.h"
#include "platform/os/win32_text.h"
#include "platform/window/win32_client_area.h"
#include "platform/window/win32_hit_test.h"

namespace paneloom::platform::window {

namespace {

constexpr wchar_t kWindowClass[] = L"PaneloomMainWindow";
constexpr wchar_t kTopEdgeClass[] = L"PaneloomTopEdge";
// Posted when a child window appears: the web view's windows are made above the top edge.
constexpr UINT kRaiseTopEdge = WM_APP + 1;
constexpr UINT_PTR kCloseWaitTimer = 1;
constexpr int kIconResource = 1;

constexpr COLORREF kDarkBackground = RGB(0x1e, 0x1e, 0x1e);

DWORD window_style(bool resizable) {
  // A frameless window keeps the styles of a framed one: they give it snapping, the maximise and
  // minimise animations and the system's resize loop; WM_NCCALCSIZE hides the frame they draw.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  if (resizable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  return style;
}

int scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

Status register_class(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  window_class.lpfnWndProc = procedure;
  if (RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
    return ok_status();
  return Err{"cannot register the main window's class: " +
             platform::os::os_error_text(static_cast<int>(GetLastError()))};
}

// The monitor's edges that hold an auto-hiding taskbar.
AutoHideEdges auto_hide_edges(const RECT& monitor) {
  APPBARDATA state{};
  state.cbSize = sizeof(state);
  if ((SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE) == 0) return 0;
  AutoHideEdges edges = 0;
  for (const UINT edge : {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM}) {
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    bar.uEdge = edge;
    bar.rc = monitor;
    if (SHAppBarMessage(ABM_GETAUTOHIDEBAREX, &bar) != 0) edges |= 1u << edge;
  }
  return edges;
}

// A 32-bit icon from straight RGBA rows; the alpha channel is its mask.
HICON icon_from_rgba(const shell::WindowIcon& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4)
    return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = icon.width;
  header.bV5Height = -icon.height;  // rows from the top
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00ff0000;
  header.bV5GreenMask = 0x0000ff00;
  header.bV5BlueMask = 0x000000ff;
  header.bV5AlphaMask = 0xff000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color =
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  auto* pixels = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    pixels[i + 0] = icon.rgba[i + 2];
    pixels[i + 1] = icon.rgba[i + 1];
    pixels[i + 2] = icon.rgba[i + 0];
    pixels[i + 3] = icon.rgba[i + 3];
  }
  HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON made = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(mask);
  return made;
}

}  // namespace

Result<std::unique_ptr<Win32Window>> Win32Window::create(const shell::WindowConfig& config,
                                                         const shell::WindowIcon& icon, HINSTANCE instance) {
  if (Status registered = register_class(kWindowClass, &Win32Window::window_procedure, nullptr); !registered)
    return std::move(registered).take_error();
  if (Status registered = register_class(kTopEdgeClass, &Win32Window::top_edge_procedure,
                                         static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      !registered)
    return std::move(registered).take_error();
  std::unique_ptr<Win32Window> self(new Win32Window(config));
  const std::wstring title = platform::os::to_utf16(config.title).value_or(std::wstring());
  const DWORD style = self->frameless_
                          ? window_style(config.resizable)
                          : (config.resizable ? WS_OVERLAPPEDWINDOW
                                              : WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
  HWND hwnd =
      CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                      config.width, config.height, nullptr, nullptr, GetModuleHandleW(nullptr), self.get());
  if (hwnd == nullptr)
    return Err{"cannot create the main window: " +
               platform::os::os_error_text(static_cast<int>(GetLastError()))};
  self->set_icons(icon, instance);
  if (self->frameless_) {
    // A one-pixel sliver of frame kept in the client area gives the window the system's shadow.
    const MARGINS shadow{0, 0, 1, 0};
    DwmExtendFrameIntoClientArea(hwnd, &shadow);
    if (Status edge = self->create_top_edge(); !edge) return std::move(edge).take_error();
  }
  self->size_for_dpi(config);
  return self;
}

Win32Window::~Win32Window() {
  layout_ = nullptr;
  events_ = shell::NativeWindowEvents{};
  moved_ = nullptr;
  destroyed_ = nullptr;
  if (hwnd_ != nullptr) close();
  if (own_icons_) {
    if (big_icon_ != nullptr) DestroyIcon(big_icon_);
    if (small_icon_ != nullptr && small_icon_ != big_icon_) DestroyIcon(small_icon_);
  }
}

void Win32Window::set_icons(const shell::WindowIcon& icon, HINSTANCE instance) {
  const UINT dpi = GetDpiForWindow(hwnd_);
  if (instance != nullptr) {
    big_icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                              GetSystemMetricsForDpi(SM_CXICON, dpi),
                                              GetSystemMetricsForDpi(SM_CYICON, dpi), LR_DEFAULTCOLOR));
    small_icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                GetSystemMetricsForDpi(SM_CXSMICON, dpi),
                                                GetSystemMetricsForDpi(SM_CYSMICON, dpi), LR_DEFAULTCOLOR));
  }
  if (big_icon_ == nullptr || small_icon_ == nullptr) {
    // Without the program's icon group (a test program), the configuration's window icon serves.
    if (big_icon_ != nullptr) DestroyIcon(big_icon_);
    if (small_icon_ != nullptr) DestroyIcon(small_icon_);
    big_icon_ = small_icon_ = icon_from_rgba(icon);
    own_icons_ = true;
  }
  if (big_icon_ == nullptr) return;
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
}

Status Win32Window::create_top_edge() {
  // Layered and all but transparent, so that it hides nothing of the page it lies over; not wholly
  // transparent, which would let the presses through to the web view.
  top_edge_ =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_NOPARENTNOTIFY, kTopEdgeClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0,
                      0, 0, 0, hwnd_, nullptr, GetModuleHandleW(nullptr), this);
  if (top_edge_ == nullptr)
    return Err{"cannot create the main window's top edge: " +
               platform::os::os_error_text(static_cast<int>(GetLastError()))};
  SetLayeredWindowAttributes(top_edge_, 0, 1, LWA_ALPHA);
  return ok_status();
}

int Win32Window::resize_border() const {
  if (!frameless_ || !resizable_) return 0;
  // The system's own sizing frame, which it draws as an invisible border beside the page.
  const UINT dpi = GetDpiForWindow(hwnd_);
  return GetSystemMetricsForDpi(SM_CXFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

SIZE Win32Window::window_size_for(SIZE client) const {
  const UINT dpi = GetDpiForWindow(hwnd_);
  RECT frame{0, 0, scaled(client.cx, dpi), scaled(client.cy, dpi)};
  if (frameless_) {
    const int border = resize_border();
    frame.left -= border;
    frame.right += border;
    frame.bottom += border;
  } else {
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), dpi);
  }
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void Win32Window::size_for_dpi(const shell::WindowConfig& config) {
  const SIZE size = window_size_for(SIZE{config.width, config.height});
  // Where the system placed it (CW_USEDEFAULT). SWP_FRAMECHANGED has the new client area
  // (WM_NCCALCSIZE) applied now, not at the first resize.
  SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32Window::place_top_edge() {
  if (top_edge_ == nullptr) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const bool shown = resizable_ && !IsZoomed(hwnd_);
  SetWindowPos(top_edge_, HWND_TOP, 0, 0, client.right, scaled(kResizeEdge, GetDpiForWindow(hwnd_)),
               SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

LRESULT Win32Window::hit_test(POINT screen) const {
  POINT point = screen;
  ScreenToClient(hwnd_, &point);
  RECT client{};
  GetClientRect(hwnd_, &client);
  const FrameState frame{.client = SIZE{client.right, client.bottom},
                         .border = resize_border(),
                         .dpi = GetDpiForWindow(hwnd_),
                         .maximized = IsZoomed(hwnd_) != FALSE,
                         .resizable = resizable_,
                         .drag_regions = drag_regions_};
  return frame_hit_test(frame, point);
}

RECT Win32Window::client_area(const RECT& proposed) const {
  HMONITOR monitor_handle = MonitorFromRect(&proposed, MONITOR_DEFAULTTONEAREST);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(monitor_handle, &monitor);
  const bool maximized = IsZoomed(hwnd_) != FALSE;
  return frameless_client_area(
      ClientAreaState{.window = proposed,
                      .border = resize_border(),
                      .maximized = maximized,
                      .work_area = monitor.rcWork,
                      .auto_hide = maximized ? auto_hide_edges(monitor.rcMonitor) : 0});
}

void Win32Window::show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
}

RECT Win32Window::content_bounds() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client;
}

void Win32Window::notify_layout() {
  if (layout_) layout_(content_bounds());
}

bool Win32Window::is_maximized() const { return IsZoomed(hwnd_) != FALSE; }

void Win32Window::minimize() { ShowWindow(hwnd_, SW_MINIMIZE); }

void Win32Window::maximize() { ShowWindow(hwnd_, SW_MAXIMIZE); }

void Win32Window::unmaximize() {
  if (IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
}

void Win32Window::toggle_maximize() { ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE); }

void Win32Window::close() {
  cancel_close_wait();
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void Win32Window::close_with_session() {
  // The process may end as soon as this returns: the window closes as the system's close does (the
  // page first writes what it holds, within the close wait) before the session is let go.
  if (!events_.close_requested || !events_.close_requested()) {
    close();
    return;
  }
  // The close wait's timer and the page's answers arrive as messages; a quit is left for the
  // program's own loop.
  MSG message;
  while (hwnd_ != nullptr) {
    MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    while (hwnd_ != nullptr && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        close();
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

bool Win32Window::primary_button_down() const {
  const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(primary) & 0x8000) != 0;
}

std::optional<shell::PointerPress> Win32Window::press_now() const {
  if (!primary_button_down()) return std::nullopt;
  POINT cursor{};
  GetCursorPos(&cursor);
  return shell::PointerPress{1, static_cast<double>(cursor.x), static_cast<double>(cursor.y),
                             static_cast<std::uint32_t>(GetTickCount())};
}

shell::DoubleClickLimits Win32Window::double_click_limits() const {
  // The system's rectangle is centred on the first press.
  return shell::DoubleClickLimits{
      static_cast<std::uint32_t>(GetDoubleClickTime()),
      std::max(GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)) / 2};
}

void Win32Window::begin_move(const shell::PointerPress& press) {
  // The web view holds the pointer; the system's move loop takes it as a press on the caption,
  // which also snaps the window to the monitor's edges. Posted, so the page's call returns first.
  ReleaseCapture();
  PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION,
               MAKELPARAM(static_cast<SHORT>(press.x), static_cast<SHORT>(press.y)));
}

void Win32Window::start_close_wait(std::chrono::milliseconds wait, std::function<void()> over) {
  close_wait_over_ = std::move(over);
  SetTimer(hwnd_, kCloseWaitTimer, static_cast<UINT>(wait.count()), nullptr);
}

void Win32Window::cancel_close_wait() {
  if (!close_wait_over_) return;
  close_wait_over_ = nullptr;
  if (hwnd_ != nullptr) KillTimer(hwnd_, kCloseWaitTimer);
}

void Win32Window::read_clipboard_text(std::function<void(std::string text)> done) {
  std::string text;
  // Another program may hold the clipboard for a moment; then there is nothing to paste this time.
  if (OpenClipboard(hwnd_)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = os::to_utf8_lossy(wide);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  done(std::move(text));
}

LRESULT CALLBACK Win32Window::window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // Tied to its object from its first message on, so its size is ours already while it is made.
    auto* created = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT CALLBACK Win32Window::top_edge_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  const auto* self = reinterpret_cast<const Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST:
      // The main window's own answer for the point: its top edge and corners.
      return self->hit_test(POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))});
    case WM_NCLBUTTONDOWN:
      // The press resizes the main window, as one on its own border does.
      if (wparam == HTTOP || wparam == HTTOPLEFT || wparam == HTTOPRIGHT) {
        PostMessageW(self->hwnd_, WM_NCLBUTTONDOWN, wparam, lparam);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND hwnd = hwnd_;
  switch (message) {
    case WM_NCCALCSIZE: {
      if (!frameless_) break;
      RECT& proposed =
          wparam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : *reinterpret_cast<RECT*>(lparam);
      proposed = client_area(proposed);
      return 0;
    }
    case WM_NCACTIVATE:
      // Without this the system paints its inactive caption over the page for a moment.
      if (frameless_) return DefWindowProcW(hwnd, message, wparam, -1);
      break;
    case WM_NCHITTEST:
      if (!frameless_) break;
      return hit_test(POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))});
    case WM_GETMINMAXINFO: {
      const SIZE minimum = window_size_for(min_size_);
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
      return 0;
    }
    case WM_PARENTNOTIFY:
      if (LOWORD(wparam) == WM_CREATE) PostMessageW(hwnd, kRaiseTopEdge, 0, 0);
      break;
    case kRaiseTopEdge:
      place_top_edge();
      return 0;
    case WM_DPICHANGED: {
      const auto& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      place_top_edge();
      notify_layout();
      return 0;
    }
    case WM_SIZE: {
      if (wparam == SIZE_MINIMIZED) return 0;
      const SIZE client{LOWORD(lparam), HIWORD(lparam)};
      const bool maximized = wparam == SIZE_MAXIMIZED;
      place_top_edge();
      notify_layout();
      if (client.cx != last_client_.cx || client.cy != last_client_.cy || maximized != last_maximized_) {
        last_client_ = client;
        last_maximized_ = maximized;
        const UINT dpi = GetDpiForWindow(hwnd);
        if (events_.resized)
          events_.resized(MulDiv(client.cx, 96, static_cast<int>(dpi)),
                          MulDiv(client.cy, 96, static_cast<int>(dpi)));
      }
      return 0;
    }
    case WM_MOVE:
      if (moved_) moved_();
      return 0;
    case WM_ERASEBKGND: {
      // What shows before the page has drawn.
      RECT client{};
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(dark_ ? kDarkBackground : RGB(0xff, 0xff, 0xff));
      FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_CLOSE:
      // The page may be asked first; it closes the window itself, or the wait does.
      if (!events_.close_requested || !events_.close_requested()) close();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) close_with_session();
      return 0;
    case WM_TIMER: {
      if (wparam != kCloseWaitTimer) break;
      KillTimer(hwnd, kCloseWaitTimer);
      const auto over = std::move(close_wait_over_);
      close_wait_over_ = nullptr;
      if (over) over();
      return 0;
    }
    case WM_NCDESTROY: {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      const auto destroyed = std::move(destroyed_);
      if (destroyed) destroyed();
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace paneloom::platform::window
