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

StartupWork::StartupWork(float scale) {
  results_.scale = scale;
  // The longest first.
  for (Part part : {Part::Fonts, Part::Logo}) {
    const auto i = static_cast<std::size_t>(part);
    started_[i] = start(threads_[i], [this, part] { run(part); });
  }
}

StartupWork::~StartupWork() {
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void StartupWork::run(Part part) {
  switch (part) {
    case Part::Logo:
      results_.logo = embedded_logo();
      break;
    case Part::Fonts: {
      results_.atlas = std::make_unique<ImFontAtlas>();
      style::add_fonts(*results_.atlas, results_.scale);
      // Rasterises every glyph now; the renderer later only takes the pixels.
      unsigned char* pixels = nullptr;
      int width = 0, height = 0;
      results_.atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
      break;
    }
  }
}

StartupResults StartupWork::take() {
  for (std::size_t i = 0; i < kParts; ++i) {
    if (threads_[i].joinable()) threads_[i].join();
    if (!started_[i]) run(static_cast<Part>(i));
    started_[i] = true;
  }
  return std::move(results_);
}

}  // namespace kavro
