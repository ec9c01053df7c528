// Kavro CRM Setup: the entry point.
//
// The story of a run:
//   1. Window:   open the main window while helper threads unpack the
//                logo and rasterise the fonts for the expected DPI.
//   2. Toolkit:  start Dear ImGui (no settings file) on that font atlas,
//                start the back ends, apply the style, build the
//                application object (the survey of the computer) and hand
//                it the logo.
//   3. Loop:     the logo, unpacked anew, becomes the window's icon once the
//                first frame is on screen;
//                wait for input (or keep drawing while a job runs), remake
//                the fonts when the window moved to a monitor of another
//                scale, run one frame, render; until the window closes.
//   4. Shutdown: stop the back ends, close the window, exit with status 0.
// If the GUI cannot start, "Error: …" goes to the standard error stream and
// the exit status is 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/payload.h"
#include "imgui.h"
#include "main/startup_marks.h"
#include "main/window.h"
#include "shell/app.h"
#include "shell/frame_wait.h"
#include "shell/logo.h"
#include "shell/startup_work.h"
#include "shell/style.h"
#include "shell/tab_order.h"
#include "shell/update.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "Error: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main() {
  using namespace kavro;

  // 1. Window. The pictures the first frame needs (the logo, the fonts'
  //    atlas) are made on helper threads meanwhile.
  startup::mark("main");
  StartupWork early_work(expected_dpi_scale());
  WindowOptions options;
  options.title = "Установка Kavro CRM";
  options.app_name = "Kavro CRM Setup";
  options.width = 600;
  options.height = 640;
  options.min_width = 560;
  options.min_height = 580;
  Result<std::unique_ptr<MainWindow>> opened = open_main_window(options);
  if (!opened.ok()) return fail(opened.failure());
  std::unique_ptr<MainWindow> window = std::move(opened).value();
  StartupResults early = early_work.take();
  startup::mark("helpers");

  // 2. Toolkit, on the atlas made early (made anew when the window opened on
  //    a monitor of another scale than expected).
  ImGui::CreateContext(early.atlas.get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is saved between runs
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  if (window->dpi_scale() != early.scale) {
    style::load_fonts(io, window->dpi_scale());
  } else {
    style::use_loaded_fonts(io);
  }
  startup::mark("fonts");
  if (!window->init_toolkit()) {
    window->shutdown();
    ImGui::DestroyContext();
    return fail("the toolkit's back ends could not start");
  }
  enable_tab_order();
  style::apply_style();
  startup::mark("toolkit");
  InstallerApp app = create_installer_app();  // the survey
  if (early.logo) app.logo = adopt_texture(std::move(*early.logo));
  early.logo.reset();
  startup::mark("survey");

  // 3. Loop.
  UiContext ui;
  ui.window_handle = window->native_handle();
  bool first_frame = true;
  bool icon_due = false;
  while (window->pump_events(frame_wait(app, std::chrono::steady_clock::now()))) {
    if (std::exchange(icon_due, false)) {
      // The window's icon once the page is on screen (the events just taken
      // have sent the window's showing to the display), from the logo
      // unpacked anew (the first unpacking became the header's picture):
      // nothing the first frame needs waits for it.
      if (std::optional<RgbaImage> icon = embedded_logo()) {
        window->set_icon(*icon);
      }
    }
    if (window->take_scale_change()) {
      // Another monitor, another scale: the fonts are made anew for it.
      style::load_fonts(io, window->dpi_scale());
      window->fonts_changed();
    }
    window->new_frame();
    // The first frame makes the renderer's objects (OpenGL: shaders, font
    // texture).
    if (first_frame) startup::mark("renderer");
    take_tab_key();
    ImGui::NewFrame();
    update(app, ui, upload_texture);
    ImGui::Render();
    window->render();
    if (first_frame) {
      first_frame = false;
      startup::mark("first_frame");
      icon_due = true;
      if (startup::end_after_first_frame()) ui.close_requested = true;
    }
    if (ui.close_requested) window->close();
  }

  // 4. Shutdown. A running job ends with the process.
  window->shutdown();
  ImGui::DestroyContext();
  // A worker may still be running: end the process here, without running
  // static destructors under its feet.
  std::fflush(nullptr);
  std::_Exit(0);
}
