// The native window and the toolkit's platform and renderer back ends. One
// implementation per build: window_win32.cpp (Win32, frames drawn by the
// processor into a bitmap: render/soft_renderer.h) or window_glfw.cpp (GLFW
// with an OpenGL 3 context). Window thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/result.h"
#include "shell/app.h"
#include "shell/frame_wait.h"
#include "shell/logo.h"

namespace kavro {

struct WindowOptions {
  std::string title;                  // UTF-8
  std::string app_name;               // given to the toolkit (window class, WM_CLASS)
  int width = 0, height = 0;          // initial inner size, logical pixels
  int min_width = 0, min_height = 0;  // minimum inner size, logical pixels
};

class MainWindow {
 public:
  virtual ~MainWindow() = default;

  // The monitor's scale factor (1.0 at 96 DPI).
  virtual float dpi_scale() const = 0;
  // True once after the window moved to a monitor of another scale factor
  // (the window has already taken the size the system suggests).
  virtual bool take_scale_change() = 0;
  // HWND on Windows, null elsewhere.
  virtual void* native_handle() const = 0;
  // Gives the window this picture as its icon (title bar, task bar). An
  // empty picture, or one the system refuses, leaves it without.
  virtual void set_icon(const RgbaImage& icon) = 0;

  // Starts the toolkit's platform and renderer back ends for this window
  // (the ImGui context must exist, its fonts loaded). False when they
  // cannot start.
  virtual bool init_toolkit() = 0;
  // Takes the fonts' atlas anew after the fonts were made again.
  virtual void fonts_changed() = 0;
  // Waits for input as `wait` allows (continuous: only polls; at_most: until
  // input or that time has passed) and hands the events to the toolkit.
  // False once the window has been closed.
  virtual bool pump_events(const FrameWait& wait) = 0;
  virtual void new_frame() = 0;
  // Draws the toolkit's frame and presents it (vsync, or about 60 frames a
  // second where there is none).
  virtual void render() = 0;
  virtual void close() = 0;
  // Shuts the back ends down and destroys the window.
  virtual void shutdown() = 0;
};

// The scale factor the main window will most likely have (the primary
// monitor's), known before the window exists, so that work that depends on
// it can start early. Window thread, before open_main_window.
float expected_dpi_scale();

// Opens the main window, centred on the screen; it is on screen by the time
// its first frame is presented. Failure: why the GUI cannot start (no
// window, no OpenGL context).
Result<std::unique_ptr<MainWindow>> open_main_window(const WindowOptions& options);

// Makes a picture a texture of the window's renderer: linear filtering,
// clamped to the edges, no mipmaps. No result on failure.
std::optional<TextureHandle> upload_texture(const RgbaImage& image);
// As upload_texture, handing the picture's pixels over where the renderer
// keeps them as they are (Windows), which spares a copy of them.
std::optional<TextureHandle> adopt_texture(RgbaImage&& image);

}  // namespace kavro
