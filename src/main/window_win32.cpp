// The main window on Windows: a Win32 window whose frames the processor
// draws into a bitmap (render/soft_renderer.h), shown with the first one. No
// graphics driver is loaded: the first frame comes sooner, and the wizard
// runs where OpenGL 3 is missing (virtual machines, remote sessions).
#include <windows.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "imgui.h"
#include "imgui_impl_win32.h"
#include "main/accessible_win32.h"
#include "main/startup_marks.h"
#include "main/system_colours_win32.h"
#include "main/window.h"
#include "platform/text.h"
#include "render/soft_renderer.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND, UINT, WPARAM, LPARAM);

namespace kavro {
namespace {

std::wstring wide(const std::string& s) {
  std::u16string u = text::to_utf16(s);
  return std::wstring(u.begin(), u.end());
}

std::string last_error_text(const char* what) {
  return std::string(what) + " (os error " + std::to_string(GetLastError()) + ")";
}

struct WindowLimits {
  int min_w = 0, min_h = 0;  // logical pixels
};
WindowLimits g_limits;
bool g_closed = false;
bool g_scale_changed = false;
// The window's renderer (one window per process), for WM_PAINT and
// upload_texture.
soft::Renderer* g_renderer = nullptr;

// The background under the panel, as the toolkit's clear colour.
constexpr std::uint32_t kClearColour = 0xFAFAF9;

// Copies the renderer's last frame to the window's top-left corner.
void present(HDC dc) {
  if (!g_renderer || g_renderer->width() == 0 || g_renderer->height() == 0) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = g_renderer->width();
  bi.bmiHeader.biHeight = -g_renderer->height();  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  const auto rows = static_cast<UINT>(g_renderer->height());
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(g_renderer->width()), rows, 0, 0, 0, rows,
                    g_renderer->pixels(), &bi, DIB_RGB_COLORS);
}

float window_scale(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static auto fn = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = fn ? fn(hwnd) : 96;
  if (dpi == 0) {
    HDC dc = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSX));
    ReleaseDC(nullptr, dc);
  }
  return dpi > 0 ? dpi / 96.0f : 1.0f;
}

SIZE outer_size(int inner_w, int inner_h, DWORD style) {
  RECT r{0, 0, inner_w, inner_h};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (ImGui::GetCurrentContext() && ImGui_ImplWin32_WndProcHandler(hwnd, msg, wp, lp)) return 1;
  switch (msg) {
    case WM_GETMINMAXINFO: {
      float s = window_scale(hwnd);
      DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      SIZE min = outer_size(static_cast<int>(std::lround(g_limits.min_w * s)),
                            static_cast<int>(std::lround(g_limits.min_h * s)), style);
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize.x = min.cx;
      info->ptMinTrackSize.y = min.cy;
      return 0;
    }
    case WM_DPICHANGED: {
      g_scale_changed = true;
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETOBJECT: {
      LRESULT answer = 0;
      if (msaa::answer_get_object(wp, lp, &answer)) return answer;
      break;
    }
    case WM_ERASEBKGND:
      return 1;  // every frame covers the whole window
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      present(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      note_system_colours_changed();
      break;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      msaa::stop();
      g_closed = true;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HICON icon_from_rgba(const RgbaImage& img) {
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof(bi);
  bi.bV5Width = img.width;
  bi.bV5Height = -img.height;  // top-down
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP color =
      CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!color) return nullptr;
  auto* out = static_cast<unsigned char*>(bits);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    out[i + 0] = img.pixels[i + 2];
    out[i + 1] = img.pixels[i + 1];
    out[i + 2] = img.pixels[i + 0];
    out[i + 3] = img.pixels[i + 3];
  }
  HBITMAP mask = CreateBitmap(img.width, img.height, 1, 1, nullptr);
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = color;
  ii.hbmMask = mask;
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

constexpr UINT kSystemTimer = 0x0118;  // WM_SYSTIMER

bool is_press(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return true;
    default:
      return false;
  }
}

class Win32Window final : public MainWindow {
 public:
  Win32Window(HWND hwnd, HDC dc) : hwnd_(hwnd), dc_(dc) { g_renderer = &renderer_; }
  ~Win32Window() override {
    shutdown();
    g_renderer = nullptr;
  }

  float dpi_scale() const override { return window_scale(hwnd_); }
  bool take_scale_change() override { return std::exchange(g_scale_changed, false); }
  void* native_handle() const override { return hwnd_; }

  void set_icon(const RgbaImage& image) override {
    if (image.width <= 0 || image.pixels.empty()) return;
    HICON icon = icon_from_rgba(image);
    if (!icon) return;
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
  }

  bool init_toolkit() override {
    if (!ImGui_ImplWin32_Init(hwnd_)) return false;
    win32_backend_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "kavro_soft_renderer";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    renderer_.set_font_atlas(*io.Fonts);
    msaa::start(hwnd_);
    return true;
  }

  void fonts_changed() override { renderer_.set_font_atlas(*ImGui::GetIO().Fonts); }

  bool pump_events(const FrameWait& wait) override {
    if (g_closed) return false;
    if (wait.continuous) {
      pace_frame();
      settle_frames_ = 2;
      if (!dispatch_queued()) return false;
    } else if (settle_frames_ > 0) {
      // The toolkit needs a frame or two after input to settle hover states.
      --settle_frames_;
      if (!dispatch_queued()) return false;
    } else {
      // Sleep until something worth a frame arrives. Wine's mouse tracking
      // polls with a system timer while the pointer rests on the window;
      // those ticks change nothing on screen.
      using clock = std::chrono::steady_clock;
      const auto deadline = wait.at_most ? clock::now() + *wait.at_most : clock::time_point::max();
      bool worth_a_frame = false;
      while (!worth_a_frame && !g_closed) {
        // Woken by the clock rather than by input: one frame, nothing to settle.
        if (!wait_message(deadline)) return !g_closed;
        if (!dispatch_queued(&worth_a_frame)) return false;
      }
      settle_frames_ = 2;
    }
    return !g_closed;
  }

  void new_frame() override {
    msaa::before_frame();
    follow_system_colours();
    ImGui_ImplWin32_NewFrame();
  }

  void render() override {
    RECT r;
    GetClientRect(hwnd_, &r);
    renderer_.render(*ImGui::GetDrawData(), r.right - r.left, r.bottom - r.top, kClearColour);
    if (!shown_) {
      // On screen with its first frame: never an empty window.
      shown_ = true;
      ShowWindow(hwnd_, SW_SHOWNORMAL);
      UpdateWindow(hwnd_);  // paints the frame
    } else {
      present(dc_);
    }
    msaa::after_frame();
  }

  void close() override {
    if (!g_closed) DestroyWindow(hwnd_);
  }

  void shutdown() override {
    if (win32_backend_) ImGui_ImplWin32_Shutdown();
    win32_backend_ = false;
    if (!g_closed && hwnd_) DestroyWindow(hwnd_);
    if (icon_) DestroyIcon(icon_);
    icon_ = nullptr;
  }

 private:
  // Dispatches what is queued; stops after a button or key press so that a
  // frame sees the press before its release (the toolkit reads states once
  // per frame). False on WM_QUIT. `worth_a_frame` is set when a message
  // other than a system timer tick was seen.
  bool dispatch_queued(bool* worth_a_frame = nullptr) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return false;
      if (worth_a_frame && msg.message != kSystemTimer) *worth_a_frame = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (is_press(msg.message)) {
        settle_frames_ = 2;
        break;
      }
    }
    return true;
  }

  // Sleeps until a message is queued (true) or `deadline` has passed (false).
  static bool wait_message(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    if (deadline == steady_clock::time_point::max()) return WaitMessage() != 0;
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    return MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                       MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT;
  }

  void pace_frame() {
    using clock = std::chrono::steady_clock;
    auto now = clock::now();
    auto frame = std::chrono::microseconds(16667);
    if (now - last_frame_ < frame) std::this_thread::sleep_for(frame - (now - last_frame_));
    last_frame_ = clock::now();
  }

  HWND hwnd_;
  HDC dc_;
  soft::Renderer renderer_;
  HICON icon_ = nullptr;
  bool win32_backend_ = false;
  bool shown_ = false;
  int settle_frames_ = 2;
  std::chrono::steady_clock::time_point last_frame_{};
};

using Opened = Result<std::unique_ptr<MainWindow>>;

}  // namespace

float expected_dpi_scale() {
  // The system's DPI, read from its settings: asking a device context would
  // load the display driver here, before the helpers could start.
  using GetDpiForSystemFn = UINT(WINAPI*)();
  const auto fn = reinterpret_cast<GetDpiForSystemFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
  const UINT dpi = fn ? fn() : 0;
  return dpi > 0 ? dpi / 96.0f : window_scale(nullptr);
}

Opened open_main_window(const WindowOptions& o) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  std::wstring class_name = wide(o.app_name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(1));
  wc.lpszClassName = class_name.c_str();
  if (!RegisterClassExW(&wc)) return Opened::fail(last_error_text("RegisterClassExW"));

  g_limits = {o.min_width, o.min_height};
  DWORD style = WS_OVERLAPPEDWINDOW;
  std::wstring title = wide(o.title);
  HWND hwnd = CreateWindowExW(0, class_name.c_str(), title.c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, o.width, o.height, nullptr, nullptr, inst, nullptr);
  if (!hwnd) return Opened::fail(last_error_text("CreateWindowExW"));
  startup::mark("window");

  // Size and centre in the monitor's pixels.
  float s = window_scale(hwnd);
  SIZE outer = outer_size(static_cast<int>(std::lround(o.width * s)),
                          static_cast<int>(std::lround(o.height * s)), style);
  RECT work{};
  HMONITOR mon = MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(mon, &mi)) {
    work = mi.rcWork;
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  }
  int x = work.left + ((work.right - work.left) - outer.cx) / 2;
  int y = work.top + ((work.bottom - work.top) - outer.cy) / 2;
  SetWindowPos(hwnd, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);

  HDC dc = GetDC(hwnd);  // the class's own: kept for the window's life
  if (!dc) {
    DestroyWindow(hwnd);
    return Opened::fail(last_error_text("GetDC"));
  }
  return std::unique_ptr<MainWindow>(new Win32Window(hwnd, dc));
}

std::optional<TextureHandle> adopt_texture(RgbaImage&& image) {
  if (!g_renderer) return std::nullopt;
  ImTextureID id = g_renderer->add_texture(image.width, image.height, std::move(image.pixels));
  if (!id) return std::nullopt;
  return static_cast<TextureHandle>(id);
}

std::optional<TextureHandle> upload_texture(const RgbaImage& image) {
  return adopt_texture(RgbaImage(image));
}

}  // namespace kavro
