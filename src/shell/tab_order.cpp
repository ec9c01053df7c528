#include "shell/tab_order.h"

#include <algorithm>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "a11y/tree.h"

namespace kavro {
namespace {

std::vector<ImGuiID> g_this_frame;  // enabled controls drawn so far
std::vector<ImGuiID> g_last_frame;
ImGuiID g_target = 0;  // to focus when the coming frame draws it
bool g_tab_was_down = false;

}  // namespace

void enable_tab_order() { GImGui->TestEngineHookItems = true; }

void take_tab_key() {
  g_last_frame.swap(g_this_frame);
  g_this_frame.clear();
  ImGuiIO& io = ImGui::GetIO();
  int key = io.KeyMap[ImGuiKey_Tab];
  if (key < 0 || key >= IM_ARRAYSIZE(io.KeysDown)) return;
  bool down = io.KeysDown[key];
  bool pressed = down && !g_tab_was_down;
  g_tab_was_down = down;
  io.KeysDown[key] = false;
  if (!pressed || g_last_frame.empty()) return;
  const std::vector<ImGuiID>& ids = g_last_frame;
  int n = static_cast<int>(ids.size());
  int dir = io.KeyShift ? -1 : 1;
  auto it = std::find(ids.begin(), ids.end(), GImGui->NavId);
  int next;
  if (it == ids.end() || GImGui->NavDisableHighlight) {
    next = dir > 0 ? 0 : n - 1;
  } else {
    next = ((static_cast<int>(it - ids.begin()) + dir) % n + n) % n;
  }
  g_target = ids[next];
}

void focus_control(unsigned int id) { g_target = id; }

}  // namespace kavro

// The toolkit calls these for every control it adds (built with
// IMGUI_ENABLE_TEST_ENGINE). Every control is also told to the screen
// reader's tree (a11y/tree.h), the disabled ones too.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, const ImRect& bb, ImGuiID id) {
  ImGuiContext& g = *ctx;
  // Title bars and the toolkit's implicit window hold no controls of ours.
  if (!g.CurrentWindow || g.CurrentWindow->IsFallbackWindow || id == g.CurrentWindow->MoveId)
    return;
  if (g.LastItemData.InFlags & ImGuiItemFlags_NoNav) return;
  const bool disabled = (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
  kavro::a11y::note_item(id, bb, disabled);
  if (disabled) return;
  if (std::find(kavro::g_this_frame.begin(), kavro::g_this_frame.end(), id) !=
      kavro::g_this_frame.end())
    return;
  kavro::g_this_frame.push_back(id);
  if (id == kavro::g_target) {
    kavro::g_target = 0;
    if (g.ActiveId != 0 && g.ActiveId != id) ImGui::ClearActiveID();  // leave a text field
    ImGui::SetFocusID(id, g.CurrentWindow);
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
  }
}
void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label,
                                  ImGuiItemStatusFlags flags) {
  kavro::a11y::note_item_info(id, label, flags);
}
// The toolkit declares this hook printf-like.
void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}  // NOLINT(cert-dcl50-cpp)
const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
