// The pictures the first frame needs, made on helper threads while the
// window thread opens the window (which must happen on that thread), each on
// a thread of its own: the logo unpacked, and the fonts rasterised into the
// glyph atlas at the scale the window is expected to have. None of it
// touches the toolkit's context, which does not exist yet. (The survey stays
// on the window thread, after the window: under Wine its start of COM and
// the window's creation slow each other down more than running one after
// the other costs.)
//
// Window thread: construct, then take() once. When a helper thread cannot be
// started, its part runs inside take() instead, with the same results.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>

#include "imgui.h"
#include "shell/logo.h"

namespace kavro {

struct StartupResults {
  std::optional<RgbaImage> logo;       // no result when the picture is damaged
  std::unique_ptr<ImFontAtlas> atlas;  // the fonts of shell/style.h, built
  float scale = 1.0f;                  // the scale the fonts were made for
};

class StartupWork {
 public:
  // Starts the work, the fonts for `scale`.
  explicit StartupWork(float scale);
  ~StartupWork();
  StartupWork(const StartupWork&) = delete;
  StartupWork& operator=(const StartupWork&) = delete;

  // Waits for the helpers and hands the results over. Call once.
  StartupResults take();

 private:
  // Each on a thread of its own; they write disjoint parts of results_.
  enum class Part { Logo, Fonts };
  static constexpr std::size_t kParts = 2;
  void run(Part part);

  StartupResults results_;
  std::thread threads_[kParts];
  bool started_[kParts] = {};
};

}  // namespace kavro
