// The screen reader's tree: what whole frames of the wizard expose (roles,
// names, values, descriptions, states), the changes between trees, and
// requests carried out exactly as a click or typing would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a11y/tree.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "shell/frame.h"
#include "shell/tab_order.h"
#include "shell/update.h"
#include "support/headless_context.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using a11y::Change;
using a11y::Node;
using a11y::Notice;
using a11y::Role;

// Each test builds whole frames in a headless context with the screen reader's tree switched on,
// and switches the tree off afterwards.
class ScreenReaderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // enable_tab_order installs the item hook that reports every control to the tree; without it,
    // the tree receives no controls.
    enable_tab_order();  // the toolkit's item hook, as the program starts it
    a11y::set_enabled(true);
  }
  void TearDown() override { a11y::set_enabled(false); }

  // One whole frame of the wizard, recorded as the window records it.
  const a11y::Tree& frame(InstallerApp& app) {
    // A fixed 60 Hz step makes every frame advance time by the same amount.
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    // The same order the window uses: open the tree's frame, take Tab before NewFrame, run update
    // between NewFrame and Render, then close the tree's frame.
    a11y::begin_frame();
    take_tab_key();
    ImGui::NewFrame();
    UiContext ui;
    // The uploader always returns no handle, so no logo texture is made and the upload is tried
    // again each frame.
    update(app, ui, [](const RgbaImage&) { return std::optional<TextureHandle>(); });
    ImGui::Render();
    a11y::end_frame();
    return a11y::current();
  }

  // Returns the first node with that role and name. The pointer points into tree.nodes and is
  // valid only until the next frame rebuilds the tree.
  static const Node* find(const a11y::Tree& tree, Role role, std::string_view name) {
    for (const Node& n : tree.nodes) {
      if (n.role == role && n.name == name) return &n;
    }
    return nullptr;
  }
  static int count(const a11y::Tree& tree, Role role) {
    int c = 0;
    for (const Node& n : tree.nodes) c += n.role == role ? 1 : 0;
    return c;
  }

  // A headless toolkit context and a temporary profile, both created for each test.
  testing::HeadlessContext context_;
  testing::TempProfile profile_;
};

// An app already on the given page, with the mode choice and data flag set and refresh_on_ready
// switched off.
InstallerApp app_on(WizardStep step, ModeChoice mode, bool data) {
  InstallerApp app;
  app.step = step;
  app.mode_choice = mode;
  app.survey.crm_data_found = data;
  app.refresh_on_ready = false;
  return app;
}

TEST_F(ScreenReaderTree, ReadyPageReadsInOrderWithNamedFields) {
  InstallerApp app = app_on(WizardStep::Ready, ModeChoice::FullInstall, false);
  app.survey.program_folder_text = "C:\\Users\\ана\\Programs\\KavroCRM";
  app.survey.data_folder_text = "C:\\Users\\ана\\CRM";
  const a11y::Tree& tree = frame(app);
  ASSERT_GE(tree.nodes.size(), 10u);
  EXPECT_EQ(tree.nodes[0].name, "Kavro CRM");
  EXPECT_EQ(tree.nodes[1].name, "Установщик · версия 1.0.1");
  EXPECT_EQ(tree.nodes[2].name, "Шаг 2 из 4: Готово");
  EXPECT_EQ(tree.nodes[2].description, "Шаги: Приветствие, Готово, Установка, Завершение");
  EXPECT_EQ(tree.page, "Шаг 2 из 4: Готово");
  EXPECT_EQ(tree.nodes[3].name, "Готово к установке");
  // The step list must appear only as the single text whose description names all the steps.
  EXPECT_FALSE(find(tree, Role::Text, "Приветствие")) << "the step list is read as one text";

  const Node* program = find(tree, Role::EditText, "Папка программы:");
  const Node* data = find(tree, Role::EditText, "Данные CRM:");
  ASSERT_TRUE(program && data);
  EXPECT_EQ(program->value, app.survey.program_folder_text);
  EXPECT_EQ(data->value, app.survey.data_folder_text);
  // Both pointers point into the same vector, so comparing them compares positions in reading
  // order.
  EXPECT_LT(program, data) << "reading order";
  EXPECT_EQ(count(tree, Role::PushButton), 5) << "two «Обзор…», Отмена, Назад, Установить";
  const Node* install = find(tree, Role::PushButton, "Установить");
  ASSERT_TRUE(install);
  // Disabled only while some Kavro CRM runs on this machine, then with its tooltip.
  EXPECT_EQ(install->description,
            install->disabled ? "Сначала закройте запущенную Kavro CRM" : "");
  EXPECT_GT(install->max.x, install->min.x);
  // The install button lies below the program folder field on the page.
  EXPECT_GT(install->min.y, program->max.y);
  EXPECT_EQ(tree.nodes.back().name, "Kavro CRM") << "the footer comes last";
}

TEST_F(ScreenReaderTree, DisabledControlsCarryTheirTooltips) {
  InstallerApp mode = app_on(WizardStep::Mode, ModeChoice::FullInstall, false);
  // With the program found but no data, the Update option is disabled and carries the reason as
  // its description.
  mode.survey.program_found = true;
  const a11y::Tree& modes = frame(mode);
  const Node* update = find(modes, Role::RadioButton, "Обновление");
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->disabled);
  EXPECT_EQ(update->description, "На этом компьютере не найдены данные предыдущей установки");
  const Node* full = find(modes, Role::RadioButton, "Полная установка");
  const Node* removal = find(modes, Role::RadioButton, "Удалить CRM с компьютера");
  ASSERT_TRUE(full && removal);
  EXPECT_TRUE(full->checked);
  EXPECT_FALSE(removal->checked);

  // On the Confirm page, Далее stays disabled until the box is ticked, and its tooltip text is its
  // description.
  InstallerApp confirm = app_on(WizardStep::Confirm, ModeChoice::FullInstall, true);
  const a11y::Tree& tree = frame(confirm);
  const Node* next = find(tree, Role::PushButton, "Далее");
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->disabled);
  EXPECT_EQ(next->description, "Подтвердите удаление данных");
  const Node* box =
      find(tree, Role::CheckBox, "Я понимаю последствия и хочу выполнить полную установку");
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->checked);
  EXPECT_FALSE(box->disabled);
}

TEST_F(ScreenReaderTree, PressTogglesAsAClickAndAnnouncesTheStates) {
  InstallerApp app = app_on(WizardStep::Confirm, ModeChoice::FullRemoval, true);
  const std::string box_name = "Я понимаю последствия и хочу полностью удалить CRM с компьютера";
  const Node* box = find(frame(app), Role::CheckBox, box_name);
  ASSERT_TRUE(box);
  // Earlier notices are cleared, so only the changes from the press are checked.
  a11y::take_notices();
  a11y::request_press(box->id);
  const a11y::Tree& after = frame(app);
  EXPECT_TRUE(app.data_loss_confirmed);
  const Node* ticked = find(after, Role::CheckBox, box_name);
  const Node* next = find(after, Role::PushButton, "Далее");
  ASSERT_TRUE(ticked && next);
  EXPECT_TRUE(ticked->checked);
  EXPECT_FALSE(next->disabled);
  std::vector<Notice> notices = a11y::take_notices();
  auto has = [&](Change c, const Node* n) {
    // A notice names a node by its index in the new tree.
    Notice want{c, static_cast<int>(n - after.nodes.data())};
    return std::find(notices.begin(), notices.end(), want) != notices.end();
  };
  EXPECT_TRUE(has(Change::StateChange, ticked));
  EXPECT_TRUE(has(Change::StateChange, next));

  // "Далее" pressed the same way moves on: a new page is announced.
  a11y::request_press(next->id);
  // This frame handles the press and moves the step; the next frame draws the Ready page.
  frame(app);
  EXPECT_EQ(app.step, WizardStep::Ready);
  const a11y::Tree& ready = frame(app);
  // With data found and removal chosen, the page title counts 6 steps, whereas the first test's
  // fresh install counts 4.
  EXPECT_EQ(ready.page, "Шаг 4 из 6: Готово");
  notices = a11y::take_notices();
  // Whole-tree changes carry index −1.
  EXPECT_NE(std::find(notices.begin(), notices.end(), Notice{Change::Reorder, -1}), notices.end());
  EXPECT_NE(std::find(notices.begin(), notices.end(), Notice{Change::PageName, -1}), notices.end());
}

TEST_F(ScreenReaderTree, SetValueTypesIntoTheFieldAndFocusFollowsRequests) {
  InstallerApp app = app_on(WizardStep::Ready, ModeChoice::FullInstall, false);
  app.survey.program_folder_text = "C:\\old";
  const Node* field = find(frame(app), Role::EditText, "Папка программы:");
  ASSERT_TRUE(field);
  const ImGuiID field_id = field->id;
  // The request is carried out during the next frame, as if the text had been typed.
  a11y::request_value(field_id, "D:\\Новая папка\\Kavro");
  const a11y::Tree& typed = frame(app);
  EXPECT_EQ(app.survey.program_folder_text, "D:\\Новая папка\\Kavro");
  field = find(typed, Role::EditText, "Папка программы:");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->value, "D:\\Новая папка\\Kavro");
  // take_value gives nothing once the request has been consumed.
  EXPECT_FALSE(a11y::take_value(field_id)) << "a request is used once";

  const Node* cancel = find(typed, Role::PushButton, "Отмена");
  ASSERT_TRUE(cancel);
  const ImGuiID cancel_id = cancel->id;
  a11y::take_notices();
  a11y::request_focus(cancel_id);
  // Two frames pass before checking: one in which the focus request is applied, and one in which
  // the tree records the focused control.
  frame(app);
  const a11y::Tree& focused = frame(app);
  cancel = find(focused, Role::PushButton, "Отмена");
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel->focused);
  EXPECT_EQ(GImGui->NavId, cancel_id);
  std::vector<Notice> notices = a11y::take_notices();
  Notice want{Change::Focus, static_cast<int>(cancel - focused.nodes.data())};
  EXPECT_NE(std::find(notices.begin(), notices.end(), want), notices.end());
}

TEST_F(ScreenReaderTree, WorkPageProgressAndWelcomeLink) {
  InstallerApp work = app_on(WizardStep::Work, ModeChoice::FullInstall, false);
  work.progress = 0.45f;
  work.status_text = "Копирование файлов…";
  const a11y::Tree& tree = frame(work);
  const Node* bar = find(tree, Role::ProgressBar, "Идёт установка…");
  ASSERT_TRUE(bar);
  // A fraction of 0.45 is shown as "45%".
  EXPECT_EQ(bar->value, "45%");
  EXPECT_TRUE(find(tree, Role::Text, "Копирование файлов…"));
  a11y::take_notices();
  // Changing only the fraction between frames must produce a ValueChange for the bar.
  work.progress = 0.6f;
  const a11y::Tree& later = frame(work);
  bar = find(later, Role::ProgressBar, "Идёт установка…");
  ASSERT_TRUE(bar);
  std::vector<Notice> notices = a11y::take_notices();
  Notice want{Change::ValueChange, static_cast<int>(bar - later.nodes.data())};
  EXPECT_NE(std::find(notices.begin(), notices.end(), want), notices.end());

  InstallerApp welcome = app_on(WizardStep::Welcome, ModeChoice::FullInstall, false);
  const Node* link = find(frame(welcome), Role::Link, "kavro-crm.example");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->value, "https://kavro-crm.example/");
}

TEST(ScreenReaderDiff, TellsWhatChanged) {
  // A node with only role, name and id set; every other field keeps its default.
  auto node = [](Role role, std::string name, ImGuiID id) {
    Node n;
    n.role = role;
    n.name = std::move(name);
    n.id = id;
    return n;
  };
  // Page "p" with a text node, a check box with id 7 and a button with id 8.
  a11y::Tree base{
      "p",
      {node(Role::Text, "t", 0), node(Role::CheckBox, "c", 7), node(Role::PushButton, "b", 8)}};
  // Each case changes a copy of the base tree and lists the notices diff must return, in order; a
  // new page yields PageName and then Reorder, and an appended control yields only Reorder.
  struct Case {
    const char* what;
    void (*change)(a11y::Tree&);
    std::vector<Notice> want;
  } cases[] = {
      {"nothing", [](a11y::Tree&) {}, {}},
      {"new page",
       [](a11y::Tree& t) { t.page = "q"; },
       {{Change::PageName, -1}, {Change::Reorder, -1}}},
      {"a text changes", [](a11y::Tree& t) { t.nodes[0].name = "u"; }, {{Change::NameChange, 0}}},
      {"a box is ticked",
       [](a11y::Tree& t) { t.nodes[1].checked = true; },
       {{Change::StateChange, 1}}},
      {"a button is disabled",
       [](a11y::Tree& t) { t.nodes[2].disabled = true; },
       {{Change::StateChange, 2}}},
      {"a value changes",
       [](a11y::Tree& t) { t.nodes[2].value = "v"; },
       {{Change::ValueChange, 2}}},
      {"a control appears",
       [](a11y::Tree& t) { t.nodes.push_back(t.nodes[2]); },
       {{Change::Reorder, -1}}},
      {"focus moves", [](a11y::Tree& t) { t.nodes[2].focused = true; }, {{Change::Focus, 2}}},
  };
  // A fresh copy for each case keeps the cases independent of one another.
  for (const Case& c : cases) {
    a11y::Tree after = base;
    c.change(after);
    EXPECT_EQ(a11y::diff(base, after), c.want) << c.what;
  }
  // Focus is announced only when it moves; a node that is focused in both trees produces no
  // notice.
  a11y::Tree focused = base;
  focused.nodes[1].focused = true;
  EXPECT_TRUE(a11y::diff(focused, focused).empty()) << "focus that stays is not announced";
}

}  // namespace
}  // namespace kavro
