// The start-up work that does not need the window, done on helper threads
// while the window thread opens the window and makes its OpenGL context
// (which must happen on that thread): the survey of the computer, the logo
// decoded, and the fonts rasterised into the glyph atlas at the scale the
// window is expected to have. None of it touches the toolkit's context,
// which does not exist yet.
//
// Window thread: construct, then take() once. When a helper thread cannot be
// started, its part runs inside take() instead, with the same results (the
// driver's warm-up is then left out).
#pragma once

#include <memory>
#include <optional>
#include <thread>

#include "imgui.h"
#include "shell/app.h"
#include "shell/logo.h"

namespace kavro {

struct StartupResults {
  InstallerApp app;                    // surveyed, on the Welcome page
  std::optional<RgbaImage> logo;       // no result when the picture is damaged
  std::unique_ptr<ImFontAtlas> atlas;  // the fonts of shell/style.h, built
  float scale = 1.0f;                  // the scale the fonts were made for
};

class StartupWork {
 public:
  // Starts the work for fonts at `scale` (and the driver's warm-up,
  // main/window.h's warm_up_graphics, when `warm_up` is given).
  StartupWork(float scale, void (*warm_up)());
  ~StartupWork();
  StartupWork(const StartupWork&) = delete;
  StartupWork& operator=(const StartupWork&) = delete;

  // Waits for the helpers and hands the results over. Call once.
  StartupResults take();

 private:
  void run_survey();
  void run_pictures();

  StartupResults results_;
  std::thread survey_, pictures_, graphics_;
  bool survey_started_ = false, pictures_started_ = false;
};

}  // namespace kavro
