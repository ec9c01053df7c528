// What drawing one frame of the wizard costs the processor-drawn renderer
// (the Windows build's): the Welcome page with its logo at the window's
// default size, 600 x 640, and at twice that scale. The toolkit's own work
// (layout, draw lists) is measured beside it.
#include <benchmark/benchmark.h>

#include <optional>

#include "engine/payload.h"
#include "imgui.h"
#include "render/soft_renderer.h"
#include "shell/app.h"
#include "shell/logo.h"
#include "shell/style.h"
#include "shell/update.h"

namespace kavro {
namespace {

class WizardFrame {
 public:
  explicit WizardFrame(float scale) : scale_(scale) {
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    style::load_fonts(io, scale);
    renderer_.set_font_atlas(*io.Fonts);
    style::apply_style();
    io.DisplaySize = ImVec2(600 * scale, 640 * scale);
    io.DeltaTime = 1.0f / 60;
    uploader_ = [this](const RgbaImage& img) -> std::optional<TextureHandle> {
      ImTextureID id = renderer_.add_texture(img.width, img.height, img.pixels.data());
      if (!id) return std::nullopt;
      return static_cast<TextureHandle>(id);
    };
  }
  ~WizardFrame() { ImGui::DestroyContext(ctx_); }

  const ImDrawData& layout() {
    ImGui::NewFrame();
    update(app_, ui_, uploader_);
    ImGui::Render();
    return *ImGui::GetDrawData();
  }
  void draw(const ImDrawData& data) {
    renderer_.render(data, static_cast<int>(600 * scale_), static_cast<int>(640 * scale_),
                     0xFAFAF9);
  }

 private:
  float scale_;
  ImGuiContext* ctx_ = nullptr;
  soft::Renderer renderer_;
  InstallerApp app_;
  UiContext ui_;
  TextureUploader uploader_;
};

void BM_DrawWelcomePage(benchmark::State& state) {
  WizardFrame frame(static_cast<float>(state.range(0)));
  frame.layout();  // the logo is uploaded on the first frame
  const ImDrawData& data = frame.layout();
  for (auto _ : state) frame.draw(data);
  state.counters["triangles"] = static_cast<double>(data.TotalIdxCount / 3);
}
BENCHMARK(BM_DrawWelcomePage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LayOutWelcomePage(benchmark::State& state) {
  WizardFrame frame(1.0f);
  frame.layout();
  for (auto _ : state) benchmark::DoNotOptimize(frame.layout().TotalVtxCount);
}
BENCHMARK(BM_LayOutWelcomePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavro

BENCHMARK_MAIN();
