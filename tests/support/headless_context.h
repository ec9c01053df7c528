// A toolkit context without a window or renderer, as the program sets it up:
// no settings file, keyboard navigation on (keys mapped one to one), the
// embedded fonts loaded and the atlas built, a 600 x 640 display.
#pragma once

#include "imgui.h"
#include "shell/style.h"

namespace kavro::testing {

class HeadlessContext {
 public:
  HeadlessContext() : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    style::load_fonts(io, 1.0f);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.DisplaySize = ImVec2(600.0f, 640.0f);
  }
  ~HeadlessContext() { ImGui::DestroyContext(context_); }
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

 private:
  ImGuiContext* context_;
};

}  // namespace kavro::testing
