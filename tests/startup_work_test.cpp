// The start-up work done on helper threads: what it hands over is what the
// window thread would have made itself.
#include "shell/startup_work.h"

#include <gtest/gtest.h>

#include "shell/style.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

TEST(StartupWork, HandsOverTheSurveyTheLogoAndABuiltAtlas) {
  testing::TempProfile profile;
  const std::string program = profile / "profile/AppData/Local/Programs/KavroCRM";
  const std::string data = profile / "crm-data";
  testing::install_copy(program, data);
  testing::write_text(profile / "crm-data/crm.db", "db");

  StartupResults early;
  {
    StartupWork work(1.5f);
    early = work.take();
  }

  // The survey ran on the helper and found the copy, as on the window thread.
  const InstallerApp here = create_installer_app();
  EXPECT_TRUE(early.app.survey.program_found);
  EXPECT_TRUE(early.app.survey.crm_data_found);
  EXPECT_EQ(early.app.survey.program_folder_text, here.survey.program_folder_text);
  EXPECT_EQ(early.app.survey.data_folder_text, here.survey.data_folder_text);
  EXPECT_EQ(early.app.mode_choice, here.mode_choice);
  EXPECT_EQ(early.app.step, WizardStep::Welcome);

  ASSERT_TRUE(early.logo.has_value());
  EXPECT_EQ(early.logo->width, 1254);
  EXPECT_EQ(early.logo->height, 1254);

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
  ImFont* heading = style::font(style::Face::Strong, 24);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->ContainerAtlas, early.atlas.get());
  EXPECT_FLOAT_EQ(heading->FontSize, 36.0f);
  EXPECT_NE(heading->FindGlyphNoFallback(u'Ж'), nullptr);
  EXPECT_EQ(ImGui::GetIO().FontDefault, style::font(style::Face::Regular, style::kPlainSize));
  ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace kavro
