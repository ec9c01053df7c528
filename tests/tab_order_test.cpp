// Tab and Shift+Tab walk through every enabled control in drawing order.
#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "shell/style.h"
#include "shell/tab_order.h"
#include "support/headless_context.h"

namespace kavro {
namespace {

class TabOrder : public ::testing::Test {
 protected:
  void SetUp() override { enable_tab_order(); }

  // One frame with a text field, a disabled button, a check box and a button;
  // `tab` holds Tab down during it (shift: Shift+Tab).
  ImGuiID frame(bool tab, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.KeysDown[io.KeyMap[ImGuiKey_Tab]] = tab;
    io.KeyShift = shift;
    take_tab_key();
    ImGui::NewFrame();
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);  // as the main panel
    static char buf[32] = "";
    ImGui::InputText("field", buf, sizeof buf);
    ids_[0] = ImGui::GetItemID();
    ImGui::BeginDisabled();
    ImGui::Button("disabled");
    ImGui::EndDisabled();
    static bool on = false;
    ImGui::Checkbox("box", &on);
    ids_[1] = ImGui::GetItemID();
    ImGui::Button("go");
    ids_[2] = ImGui::GetItemID();
    ImGui::End();
    ImGui::Render();
    return GImGui->NavId;
  }

  testing::HeadlessContext context_;
  ImGuiID ids_[3] = {};
};

TEST_F(TabOrder, ForwardSkipsDisabledAndWraps) {
  frame(false);
  EXPECT_EQ(frame(true), ids_[0]);
  frame(false);
  EXPECT_EQ(frame(true), ids_[1]) << "the disabled button is passed over";
  frame(false);
  EXPECT_EQ(frame(true), ids_[2]);
  frame(false);
  EXPECT_EQ(frame(true), ids_[0]) << "wraps to the first control";
  EXPECT_FALSE(GImGui->NavDisableHighlight) << "the focused control is highlighted";
}

TEST_F(TabOrder, ShiftTabGoesBackAndHeldTabMovesOnce) {
  frame(false);
  EXPECT_EQ(frame(true, true), ids_[2]) << "Shift+Tab starts at the last control";
  EXPECT_EQ(frame(true, true), ids_[2]) << "a held key moves once";
  frame(false);
  EXPECT_EQ(frame(true, true), ids_[1]);
}

}  // namespace
}  // namespace kavro
