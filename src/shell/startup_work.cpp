#include "shell/startup_work.h"

#include <system_error>
#include <utility>

#include "engine/payload.h"
#include "shell/style.h"

namespace kavro {
namespace {

// Starts `body` on `thread`; false (and nothing started) when the system
// refuses a thread.
template <typename Body>
bool start(std::thread& thread, Body body) {
  try {
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

StartupWork::StartupWork(float scale, void (*warm_up)()) {
  results_.scale = scale;
  // Only worth it beside the window's own start: without a thread, skipped.
  if (warm_up) start(graphics_, warm_up);
  pictures_started_ = start(pictures_, [this] { run_pictures(); });
  survey_started_ = start(survey_, [this] { run_survey(); });
}

StartupWork::~StartupWork() {
  for (std::thread* t : {&survey_, &pictures_, &graphics_})
    if (t->joinable()) t->join();
}

void StartupWork::run_survey() { results_.app = create_installer_app(); }

void StartupWork::run_pictures() {
  results_.logo = decode_png(payload::logo_png());
  results_.atlas = std::make_unique<ImFontAtlas>();
  style::add_fonts(*results_.atlas, results_.scale);
  // Rasterises every glyph now; the renderer later only uploads the pixels.
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  results_.atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
}

StartupResults StartupWork::take() {
  for (std::thread* t : {&survey_, &pictures_, &graphics_})
    if (t->joinable()) t->join();
  if (!pictures_started_) run_pictures();
  if (!survey_started_) run_survey();
  pictures_started_ = survey_started_ = true;
  return std::move(results_);
}

}  // namespace kavro
