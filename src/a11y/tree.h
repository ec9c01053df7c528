// What a screen reader is told about the window: every text and control the
// last drawn frame showed, in drawing (reading) order, with role, name,
// value, description and states; what changed since the frame before; and
// the requests a screen reader makes (press, focus, set a field's text),
// carried out in the next frame exactly as a click, Tab or typing would.
//
// The toolkit's item hook (shell/tab_order.cpp) reports every control; the
// page widgets add what the hook cannot know (texts, roles, values,
// descriptions). Nothing is recorded until enable() has been called, so a
// build without a screen-reader server pays nothing.
//
// Window thread only; no function fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"

struct ImRect;

namespace kavro::a11y {

enum class Role : unsigned char {
  Text,
  PushButton,
  CheckBox,
  RadioButton,
  EditText,
  Link,
  ProgressBar,
};

struct Node {
  Role role = Role::Text;
  std::string name;         // the visible label or text
  std::string value;        // a field's text, a link's address, a bar's "45%"
  std::string description;  // a disabled control's tooltip, the list of steps
  ImGuiID id = 0;           // the toolkit's item id; 0 for texts and the bar
  ImVec2 min, max;          // bounds in client pixels
  bool disabled = false;
  bool checked = false;  // a ticked check box, the selected radio button
  bool focused = false;
};

// A control can take the keyboard focus and be acted on.
bool is_control(const Node& node);

struct Tree {
  std::string page;  // tells pages apart: the step indicator's text
  std::vector<Node> nodes;
};

// What changed between two trees; `child` is an index into the new tree's
// nodes, or -1 for the window itself.
enum class Change : unsigned char {
  Focus,
  PageName,
  Reorder,
  NameChange,
  ValueChange,
  StateChange
};
struct Notice {
  Change change;
  int child;
  bool operator==(const Notice&) const = default;
};
std::vector<Notice> diff(const Tree& before, const Tree& after);

// ---- Recording (between NewFrame and Render) --------------------------------
// Recording on or off (off: every call below does nothing).
void set_enabled(bool on);
bool enabled();

// Before NewFrame: hands queued requests to the toolkit and starts a new
// record.
void begin_frame();
// After the frame's drawing: the record becomes current() and the changes
// since the previous tree are queued for take_notices().
void end_frame();
const Tree& current();
std::vector<Notice> take_notices();

// Called by the item hook for every item with an id, and with its label.
void note_item(ImGuiID id, const ImRect& bounds, bool disabled);
void note_item_info(ImGuiID id, const char* label, int status_flags);

// A text the frame just drew (the last item's bounds). Ignored while muted.
void text(std::string_view text);
// A text node with explicit bounds, recorded even while muted.
void add_text(std::string name, std::string description, ImVec2 min, ImVec2 max);
// Names the page (see Tree::page).
void set_page(std::string page);
// A progress bar just drawn (the last item's bounds) showing `value`.
void progress(std::string value);

// Refinements of the control drawn last (no effect when it was not recorded).
void set_last_role(Role role, bool checked = false);
void set_last_name(std::string_view name);
void set_last_value(std::string_view value);
void set_last_description(std::string_view description);

// Texts drawn while one of these lives are not recorded (they are read as
// one text added with add_text).
class Muted {
 public:
  Muted();
  ~Muted();
  Muted(const Muted&) = delete;
  Muted& operator=(const Muted&) = delete;
};

// ---- Requests (carried out at the next begin_frame) -------------------------
// Activates the control as Enter or Space on it would: a button is pressed,
// a check box toggled, a radio button selected, a link followed.
void request_press(ImGuiID id);
// Moves the keyboard focus to the control, as Tab would.
void request_focus(ImGuiID id);
// Replaces the text of the field `id` as typing would.
void request_value(ImGuiID id, std::string value);
// The text requested for field `id`, once; called by the field as it draws.
std::optional<std::string> take_value(ImGuiID id);

}  // namespace kavro::a11y
