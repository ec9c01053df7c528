#include "pages/page_widgets.h"

#include <optional>
#include <utility>

#include "a11y/tree.h"
#include "imgui_internal.h"
#include "platform/platform.h"
#include "shell/style.h"

namespace kavro::pages {
namespace {

// Grows the std::string behind the field when the toolkit needs more room.
int resize_callback(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* value = static_cast<std::string*>(data->UserData);
    value->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = value->data();
  }
  return 0;
}

}  // namespace

void title(std::string_view text, ImU32 colour) {
  style::label(text, 17.0f, colour, style::Face::Strong);
}

bool input_text(const char* id, std::string& value) {
  // The field's fill is the light blue of the idle widgets; selected text
  // in the same light blue could not be seen, so it is marked a shade darker.
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, style::rgb(188, 207, 245));
  // A text set by a screen reader replaces the field's text as typing would.
  const ImGuiID item = ImGui::GetID(id);
  std::optional<std::string> spoken = a11y::take_value(item);
  if (spoken) {
    if (ImGui::GetActiveID() == item) ImGui::ClearActiveID();  // drops the edit buffer
    value = std::move(*spoken);
  }
  const bool changed = ImGui::InputText(id, value.data(), value.capacity() + 1,
                                        ImGuiInputTextFlags_CallbackResize, resize_callback, &value);
  a11y::set_last_role(a11y::Role::EditText);
  a11y::set_last_value(value);
  ImGui::PopStyleColor();
  return changed || spoken.has_value();
}

void hyperlink(std::string_view text, const std::string& url) {
  ImGui::PushFont(style::font(style::Face::Regular, style::kPlainSize));
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const ImVec2 size = ImGui::CalcTextSize(begin, end);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::PushID(begin, end);
  // An invisible button gives the text a place in mouse and keyboard
  // navigation; the text is drawn over it.
  const bool clicked = ImGui::InvisibleButton("##link", size);
  ImGui::PopID();
  a11y::set_last_role(a11y::Role::Link);
  a11y::set_last_name(text);
  a11y::set_last_value(url);
  const bool hovered = ImGui::IsItemHovered();
  ImGui::RenderNavHighlight(ImRect(pos, ImVec2(pos.x + size.x, pos.y + size.y)),
                            ImGui::GetItemID());
  ImGui::PushStyleColor(ImGuiCol_Text, style::kAccent);
  ImGui::RenderText(pos, begin, end, false);
  ImGui::PopStyleColor();
  const float underline_y = pos.y + size.y - 1.0f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, underline_y),
                                      ImVec2(pos.x + size.x, underline_y), style::kAccent, 1.0f);
  ImGui::PopFont();
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (clicked) os::open_in_browser(url);
}

void separator() {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float right = row_right_edge();
  const float height = style::px(6.0f);
  const float y = IM_FLOOR(pos.y + height * 0.5f) + 0.5f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, y), ImVec2(right, y),
                                      ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
  ImGui::Dummy(ImVec2(ImMax(right - pos.x, 0.0f), height));
}

float row_right_edge() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float wrap = window->DC.TextWrapPos;
  if (wrap > 0.0f) return window->Pos.x - window->Scroll.x + wrap;
  return ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
}

float row_available_width() {
  return ImMax(row_right_edge() - ImGui::GetCursorScreenPos().x, 0.0f);
}

}  // namespace kavro::pages
