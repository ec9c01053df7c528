// The start-up work done on helper threads: what it hands over is what the
// window thread would have made itself.
#include "shell/startup_work.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/style.h"

namespace kavro {
namespace {

TEST(StartupWork, HandsOverTheLogoAndABuiltAtlas) {
  StartupResults early;
  {
    StartupWork work(1.5f);
    early = work.take();
  }

  ASSERT_TRUE(early.logo.has_value());
  EXPECT_EQ(early.logo->width, kLogoSide);
  EXPECT_EQ(early.logo->height, kLogoSide);
  const std::optional<RgbaImage> unpacked = embedded_logo();
  ASSERT_TRUE(unpacked.has_value());
  EXPECT_TRUE(early.logo->pixels == unpacked->pixels);

  // Every size of every face, rasterised at the scale asked for.
  EXPECT_FLOAT_EQ(early.scale, 1.5f);
  EXPECT_FLOAT_EQ(style::scale(), 1.5f);
  ASSERT_NE(early.atlas, nullptr);
  EXPECT_TRUE(early.atlas->IsBuilt());
  EXPECT_NE(early.atlas->TexPixelsAlpha8, nullptr);
  EXPECT_EQ(early.atlas->Fonts.Size, 13);

  // The toolkit's context takes that atlas as it is.
  ImGuiContext* ctx = ImGui::CreateContext(early.atlas.get());
  style::use_loaded_fonts(ImGui::GetIO());
  ImFont* heading = style::font(style::Face::Strong, 17);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->ContainerAtlas, early.atlas.get());
  EXPECT_FLOAT_EQ(heading->FontSize, 26.0f);  // 25.5 rounded
  EXPECT_NE(heading->FindGlyphNoFallback(u'Ж'), nullptr);
  EXPECT_EQ(ImGui::GetIO().FontDefault, style::font(style::Face::Regular, style::kPlainSize));
  ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace kavro
