/*
 * Builds the screen-reader tree frame by frame. begin_frame applies queued requests and empties
 * the record. Between it and end_frame, the item hook and page widgets append nodes to the record
 * and refine the last control. end_frame names captionless controls, marks focus, diffs the record
 * against the previous tree, queues the notices and makes the record current. Pressed and focused
 * ids wait in globals until the next begin_frame. Requested field texts wait until the field calls
 * take_value.
 */
#include "a11y/tree.h"

#include <utility>

#include "imgui_internal.h"
#include "shell/tab_order.h"

namespace kavro::a11y {
namespace {

// Gates recording and begin_frame. The request functions and take_value queue and hand out
// regardless.
bool g_enabled = false;
// A count, so Muted scopes can nest. It is reset to 0 at each begin_frame.
int g_muted = 0;
Tree g_record;   // the frame being drawn
Tree g_current;  // the last frame drawn
std::vector<Notice> g_notices;
// A queue of presses, handed to the toolkit one per frame in request order.
std::vector<ImGuiID> g_presses;
// A single slot where 0 means none; a later request replaces an earlier one.
ImGuiID g_focus_request = 0;
// At most one pending text per field id.
std::vector<std::pair<ImGuiID, std::string>> g_values;

// The visible part of a label: up to "##" (the rest only makes the id).
std::string_view visible_label(const char* label) {
  // A null label reads as empty. For example, "Next##ready" gives "Next".
  std::string_view s = label ? label : "";
  std::size_t hidden = s.find("##");
  return hidden == std::string_view::npos ? s : s.substr(0, hidden);
}

Node* find(ImGuiID id) {
  if (id == 0) return nullptr;
  // Searches from the end, so the newest node with that id is found. Id 0, used by texts and the
  // bar, never matches.
  for (auto it = g_record.nodes.rbegin(); it != g_record.nodes.rend(); ++it) {
    if (it->id == id) return &*it;
  }
  return nullptr;
}

Node* last_control() { return find(ImGui::GetItemID()); }

// A control without a visible label (a folder field, the progress bar) is
// named by the text drawn just before it, as its caption.
void name_from_captions(Tree& tree) {
  // The caption stays set across controls, so several unlabelled controls after one text all take
  // that text's name. A progress bar is not Text, so it too can be named this way.
  const Node* caption = nullptr;
  for (Node& node : tree.nodes) {
    if (node.role == Role::Text) {
      caption = &node;
    } else if (node.name.empty() && caption) {
      node.name = caption->name;
    }
  }
}

ImGuiID focused_id() {
  const ImGuiContext& g = *GImGui;
  // NavId counts only while its highlight is shown; otherwise the active item is used, which is 0
  // when there is none.
  if (g.NavId != 0 && !g.NavDisableHighlight) return g.NavId;
  return g.ActiveId;  // a field being typed into, a control held down
}

bool same_states(const Node& a, const Node& b) {
  return a.disabled == b.disabled && a.checked == b.checked;
}

int focused_index(const Tree& tree) {
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    if (tree.nodes[i].focused) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool is_control(const Node& node) {
  return node.role != Role::Text && node.role != Role::ProgressBar;
}

std::vector<Notice> diff(const Tree& before, const Tree& after) {
  std::vector<Notice> out;
  const bool new_page = before.page != after.page;
  // Same shape means the same node count and the same role at every index. Only then do indices
  // pair up node for node.
  bool same_shape = before.nodes.size() == after.nodes.size();
  for (std::size_t i = 0; same_shape && i < after.nodes.size(); ++i) {
    same_shape = before.nodes[i].role == after.nodes[i].role;
  }
  if (new_page) out.push_back({Change::PageName, -1});
  // On a new page or a changed shape, one Reorder replaces all per-node notices, since old and new
  // indices need not match.
  if (new_page || !same_shape) {
    out.push_back({Change::Reorder, -1});
  } else {
    for (std::size_t i = 0; i < after.nodes.size(); ++i) {
      const Node& a = before.nodes[i];
      const Node& b = after.nodes[i];
      const int child = static_cast<int>(i);
      if (a.name != b.name) out.push_back({Change::NameChange, child});
      if (a.value != b.value) out.push_back({Change::ValueChange, child});
      if (!same_states(a, b)) out.push_back({Change::StateChange, child});
    }
  }
  const int was = focused_index(before);
  const int now = focused_index(after);
  // Example: focus on id 7 at index 2 in both trees on the same page gives no Focus notice. A move
  // to another id, a new page, or no focus before gives one. No focus now never gives one.
  if (now >= 0 && (new_page || was < 0 || before.nodes[was].id != after.nodes[now].id)) {
    out.push_back({Change::Focus, now});
  }
  return out;
}

// Clearing current makes the first recorded frame diff against an empty tree. Queued requests are
// kept.
void set_enabled(bool on) {
  g_enabled = on;
  g_record = Tree{};
  g_current = Tree{};
  g_notices.clear();
}
bool enabled() { return g_enabled; }

void begin_frame() {
  if (!g_enabled) return;
  if (!g_presses.empty()) {  // the toolkit takes one activation a frame
    ImGui::ActivateItem(g_presses.front());
    g_presses.erase(g_presses.begin());
  }
  // exchange empties the slot, so the focus is moved once.
  if (g_focus_request != 0) focus_control(std::exchange(g_focus_request, 0));
  g_record = Tree{};
  g_muted = 0;
}

void end_frame() {
  if (!g_enabled) return;
  // Captions are filled in before the diff, so borrowed names are compared too.
  name_from_captions(g_record);
  const ImGuiID focus = focused_id();
  // A focus id of 0 leaves every node unfocused.
  for (Node& node : g_record.nodes) node.focused = focus != 0 && node.id == focus;
  std::vector<Notice> changes = diff(g_current, g_record);
  g_notices.insert(g_notices.end(), changes.begin(), changes.end());
  g_current = std::move(g_record);
  // The record stays empty until the next frame starts filling it.
  g_record = Tree{};
}

const Tree& current() { return g_current; }

std::vector<Notice> take_notices() { return std::exchange(g_notices, {}); }

void note_item(ImGuiID id, const ImRect& bounds, bool disabled) {
  // Every item starts as a PushButton; note_item_info and set_last_role refine it. An id already
  // recorded this frame is ignored, so the first report wins.
  if (!g_enabled || find(id)) return;
  Node node;
  node.role = Role::PushButton;
  node.id = id;
  node.min = bounds.Min;
  node.max = bounds.Max;
  node.disabled = disabled;
  g_record.nodes.push_back(std::move(node));
}

// Only refines a node that note_item already recorded. A checkable status turns it into a CheckBox
// with its ticked state.
void note_item_info(ImGuiID id, const char* label, int status_flags) {
  Node* node = g_enabled ? find(id) : nullptr;
  if (!node) return;
  node->name = visible_label(label);
  if (status_flags & ImGuiItemStatusFlags_Checkable) {
    node->role = Role::CheckBox;
    node->checked = (status_flags & ImGuiItemStatusFlags_Checked) != 0;
  }
}

void text(std::string_view text) {
  if (!g_enabled || g_muted > 0) return;
  add_text(std::string(text), {}, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// The node keeps role Text and id 0, so find and set_last_* never reach it.
void add_text(std::string name, std::string description, ImVec2 min, ImVec2 max) {
  if (!g_enabled) return;
  Node node;
  node.name = std::move(name);
  node.description = std::move(description);
  node.min = min;
  node.max = max;
  g_record.nodes.push_back(std::move(node));
}

void set_page(std::string page) {
  if (g_enabled) g_record.page = std::move(page);
}

// With id 0 the bar cannot be refined by set_last_*.
void progress(std::string value) {
  if (!g_enabled) return;
  Node node;
  node.role = Role::ProgressBar;
  node.value = std::move(value);
  node.min = ImGui::GetItemRectMin();
  node.max = ImGui::GetItemRectMax();
  g_record.nodes.push_back(std::move(node));
}

void set_last_role(Role role, bool checked) {
  // Acts only when the toolkit's last item was recorded under its id.
  if (Node* node = g_enabled ? last_control() : nullptr) {
    node->role = role;
    node->checked = checked;
  }
}

void set_last_name(std::string_view name) {
  if (Node* node = g_enabled ? last_control() : nullptr) node->name = name;
}

void set_last_value(std::string_view value) {
  if (Node* node = g_enabled ? last_control() : nullptr) node->value = value;
}

void set_last_description(std::string_view description) {
  if (Node* node = g_enabled ? last_control() : nullptr) node->description = description;
}

Muted::Muted() { ++g_muted; }
Muted::~Muted() { --g_muted; }

void request_press(ImGuiID id) { g_presses.push_back(id); }

void request_focus(ImGuiID id) { g_focus_request = id; }

void request_value(ImGuiID id, std::string value) {
  // Replaces a pending text for the same field, else appends one.
  for (auto& [field, text] : g_values) {
    if (field == id) {
      text = std::move(value);
      return;
    }
  }
  g_values.emplace_back(id, std::move(value));
}

std::optional<std::string> take_value(ImGuiID id) {
  // Erasing the entry makes the text delivered only once.
  for (auto it = g_values.begin(); it != g_values.end(); ++it) {
    if (it->first == id) {
      std::string value = std::move(it->second);
      g_values.erase(it);
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace kavro::a11y
