// The main window on Linux: GLFW with an OpenGL 3 context.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl3.h"
#include "main/startup_marks.h"
#include "main/window.h"

namespace kavro {
namespace {

// Text of the last error GLFW reported through on_glfw_error; open_main_window copies it into its
// failure after glfwInit or glfwCreateWindow fails.
std::string g_glfw_error;

// The toolkit reads key states once per frame, so a key pressed and released
// within one batch of events would be lost: such a release is held back and
// handed over at the start of the next batch, after a frame has seen the key
// down.
struct HeldRelease {
  int key, scancode, mods;
};
std::vector<HeldRelease> g_held_releases;
// Keys pressed since the current batch of events began; begin_event_batch empties it.
std::vector<int> g_pressed_in_batch;

// A press goes to the toolkit at once and is remembered; a release of a key pressed in the same
// batch is held. E.g. Tab pressed and released between two frames: the press reaches the toolkit
// now, the release at the next pump_events, so one frame sees Tab down. Releases of keys pressed
// in an earlier batch pass straight through.
void on_key(GLFWwindow* w, int key, int scancode, int action, int mods) {
  if (action == GLFW_PRESS) g_pressed_in_batch.push_back(key);
  if (action == GLFW_RELEASE && std::find(g_pressed_in_batch.begin(), g_pressed_in_batch.end(),
                                          key) != g_pressed_in_batch.end()) {
    g_held_releases.push_back({key, scancode, mods});
    return;
  }
  ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
}

// Runs at the start of every pump_events, before any polling: the releases held from the last
// batch go to the toolkit now that a frame has seen their keys down, and the list of this batch's
// presses starts empty.
void begin_event_batch(GLFWwindow* w) {
  g_pressed_in_batch.clear();
  std::vector<HeldRelease> held;
  held.swap(g_held_releases);
  for (const HeldRelease& r : held)
    ImGui_ImplGlfw_KeyCallback(w, r.key, r.scancode, GLFW_RELEASE, r.mods);
}
void on_glfw_error(int code, const char* description) {
  g_glfw_error =
      std::string(description ? description : "") + " (GLFW error " + std::to_string(code) + ")";
}

// The primary monitor's content scale; 1 without a monitor or with a
// value no monitor has. GLFW must be initialised.
float primary_monitor_scale() {
  float scale = 1.0f;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    float sx = 1.0f, sy = 1.0f;
    glfwGetMonitorContentScale(monitor, &sx, &sy);
    if (sx > 0.5f && sx < 8.0f) scale = sx;
  }
  return scale;
}

class GlfwWindow final : public MainWindow {
 public:
  // The window is owned from here on: shutdown destroys it.
  GlfwWindow(GLFWwindow* w, float scale) : window_(w), scale_(scale) {}
  // main has usually called shutdown already; the reset flags and null window_ make this second
  // call skip the back ends and the window.
  ~GlfwWindow() override { shutdown(); }

  float dpi_scale() const override { return scale_; }
  void set_icon(const RgbaImage& icon) override {
    if (icon.width <= 0 || icon.pixels.empty()) return;
    GLFWimage image{icon.width, icon.height, const_cast<unsigned char*>(icon.pixels.data())};
    glfwSetWindowIcon(window_, 1, &image);
  }
  // Compares the window's current horizontal content scale with the one last taken. E.g. 1.0, then
  // 1.5 after a move: returns true once and keeps 1.5, so the next call returns false. A failed
  // query leaves sx at scale_, so it reports no change.
  bool take_scale_change() override {
    float sx = scale_, sy = scale_;
    glfwGetWindowContentScale(window_, &sx, &sy);
    if (sx < 0.5f || sx > 8.0f || sx == scale_) return false;
    scale_ = sx;
    return true;
  }
  void* native_handle() const override { return nullptr; }

  bool init_toolkit() override {
    if (!ImGui_ImplGlfw_InitForOpenGL(window_, true)) return false;
    glfw_backend_ = true;
    // Set after the GLFW back end has installed its callbacks, so it is not overwritten; on_key
    // forwards to the back end's own key callback.
    glfwSetKeyCallback(window_, on_key);
    // If this fails, glfw_backend_ is already set, so shutdown still stops the GLFW back end.
    if (!ImGui_ImplOpenGL3_Init("#version 130")) return false;
    gl_backend_ = true;
    return true;
  }

  // Rebuilds the OpenGL font texture from the atlas as it is now; the context made current in
  // open_main_window must still be current.
  void fonts_changed() override {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }

  // Four ways to wait, checked in order: while a job runs, poll at a paced rate; for
  // settle_frames_ frames after input, poll without blocking; with a limit, wait at most that
  // long; otherwise block until an event. Being woken by input sets two settle frames.
  bool pump_events(const FrameWait& wait) override {
    if (glfwWindowShouldClose(window_)) return false;
    begin_event_batch(window_);
    if (wait.continuous) {
      pace_frame();
      glfwPollEvents();
      settle_frames_ = 2;
    } else if (settle_frames_ > 0) {
      // The toolkit needs a frame or two after input to settle hover states.
      --settle_frames_;
      glfwPollEvents();
    } else if (wait.at_most) {
      const auto start = std::chrono::steady_clock::now();
      // E.g. a limit of 500 ms and a click after 120 ms: two settle frames follow; no event until
      // 500 ms: none.
      glfwWaitEventsTimeout(std::chrono::duration<double>(*wait.at_most).count());
      // Woken by the clock rather than by input: one frame, nothing to settle.
      settle_frames_ = std::chrono::steady_clock::now() - start >= *wait.at_most ? 0 : 2;
    } else {
      glfwWaitEvents();
      settle_frames_ = 2;
    }
    return !glfwWindowShouldClose(window_);
  }

  void new_frame() override {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
  }

  void render() override {
    int w = 0, h = 0;
    // The framebuffer's size in pixels, not the window's, sets the viewport.
    glfwGetFramebufferSize(window_, &w, &h);
    glViewport(0, 0, w, h);
    // 0.98, 0.98, 0.976 are 250, 250, 249 out of 255, the same colour as kClearColour in the
    // Windows build.
    glClearColor(0.98f, 0.98f, 0.976f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window_);
  }

  // Only raises the flag: the next pump_events returns false and main leaves its loop.
  void close() override { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

  void shutdown() override {
    // The back ends stop before the window they were started for is destroyed.
    if (gl_backend_) ImGui_ImplOpenGL3_Shutdown();
    if (glfw_backend_) ImGui_ImplGlfw_Shutdown();
    gl_backend_ = glfw_backend_ = false;
    if (window_) glfwDestroyWindow(window_);
    window_ = nullptr;
    glfwTerminate();
  }

 private:
  // Where there is no vertical sync (a virtual display), keep to about 60
  // frames a second.
  void pace_frame() {
    using clock = std::chrono::steady_clock;
    auto now = clock::now();
    auto frame = std::chrono::microseconds(16667);
    // Frames 16.667 ms apart: e.g. 10 ms since the last frame sleeps about 6.7 ms, 20 ms does not
    // sleep. last_frame_ starts at the clock's epoch, so the first call never sleeps.
    if (now - last_frame_ < frame) std::this_thread::sleep_for(frame - (now - last_frame_));
    last_frame_ = clock::now();
  }

  GLFWwindow* window_;
  float scale_;
  bool glfw_backend_ = false;
  bool gl_backend_ = false;
  // Starts at 2 so that the first frames poll instead of blocking before anything is drawn.
  int settle_frames_ = 2;
  std::chrono::steady_clock::time_point last_frame_{};
};

}  // namespace

float expected_dpi_scale() {
  // Initialises GLFW before the window exists; the glfwInit in open_main_window then finds it
  // initialised and does nothing more.
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit()) return 1.0f;  // open_main_window reports why
  return primary_monitor_scale();
}

Result<std::unique_ptr<MainWindow>> open_main_window(const WindowOptions& o) {
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit()) return Result<std::unique_ptr<MainWindow>>::fail("GLFW: " + g_glfw_error);
  const float scale = primary_monitor_scale();
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  // Hidden while it is sized, placed and given its context; shown once all that is done.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, o.app_name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, o.app_name.c_str());
  // Logical size times the scale: e.g. 600 × 640 at scale 1.5 gives 900 × 960.
  int w = static_cast<int>(std::lround(o.width * scale));
  int h = static_cast<int>(std::lround(o.height * scale));
  GLFWwindow* win = glfwCreateWindow(w, h, o.title.c_str(), nullptr, nullptr);
  if (!win) {
    // The error text is copied before glfwTerminate.
    std::string why = "GLFW: " + g_glfw_error;
    glfwTerminate();
    return Result<std::unique_ptr<MainWindow>>::fail(why);
  }
  glfwSetWindowSizeLimits(win, static_cast<int>(std::lround(o.min_width * scale)),
                          static_cast<int>(std::lround(o.min_height * scale)), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  if (monitor) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      int mx = 0, my = 0;
      glfwGetMonitorPos(monitor, &mx, &my);
      // Centred on the primary monitor's video mode: e.g. a monitor at x 0, 1920 wide, and w 900
      // gives x 510.
      glfwSetWindowPos(win, mx + (mode->width - w) / 2, my + (mode->height - h) / 2);
    }
  }
  startup::mark("window");
  glfwMakeContextCurrent(win);
  startup::mark("gl_context");
  // Waits for the vertical blank on each swap; where there is none, pace_frame keeps continuous
  // drawing near 60 frames a second.
  glfwSwapInterval(1);
  glfwShowWindow(win);
  return std::unique_ptr<MainWindow>(new GlfwWindow(win, scale));
}

}  // namespace kavro
