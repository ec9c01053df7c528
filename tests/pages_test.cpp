/*
 * Draws each installer page in a headless toolkit context and checks the text it rendered, the
 * toolkit stacks it left balanced and the state it changed. HeadlessUi::frame wraps one page body
 * in a window that fills the display, logs the body's text, compares stack sizes before and after,
 * and renders the frame. Some tests pass a prelude that queues a widget activation through
 * activate, so a later frame acts on that widget. Tests that touch the disk lay out program copies
 * with make_copy in a TempProfile, then check what the Ready page and remove_extra_copies_now
 * find, remove and report.
 */
#include "pages/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/locations.h"
#include "discovery/survey.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "pages/extra_copies.h"
#include "pages/page_logic.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "shell/style.h"
#include "support/headless_context.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::path_exists;
using testing::TempProfile;
using testing::write_text;

// A toolkit context without a window: fonts loaded and the atlas built, a
// 600 x 640 display. frame() draws one page body inside a full-window window
// and returns every text the toolkit rendered in it, one line per row ("\n").
class HeadlessUi {
 public:
  HeadlessUi() = default;
  // Copying is deleted because the object holds its toolkit context in context_, and frames reach
  // that context through the toolkit's global.
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // `prelude` runs inside the window ahead of the body (IDs resolve there).
  std::string frame(const std::function<void()>& body,
                    const std::function<void()>& prelude = nullptr) {
    ImGuiIO& io = ImGui::GetIO();
    // NewFrame needs a positive frame time. A fixed sixtieth of a second keeps every frame alike.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    // The installer style is applied inside each frame, before Begin, so the page draws with its
    // own colours and sizes.
    style::apply_style();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // The padding is pushed only around Begin, which reads it, and popped right after, so it is
    // not part of the stack snapshot.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(28.0f, 24.0f));
    ImGui::Begin(
        "page", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar();

    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    // The snapshot is taken after Begin and before the prelude, so the comparison covers only what
    // the prelude and body push and pop. The wrap-position stack belongs to the window and is
    // recorded on its own.
    ImGuiStackSizes before;
    before.SetToCurrentState();
    const int wrap_before = window->DC.TextWrapPosStack.Size;

    // The prelude runs before logging starts, so any text it draws stays out of the result.
    if (prelude) prelude();
    ImGui::LogToBuffer();
    body();
    // The buffer is copied out before LogFinish ends the capture.
    std::string texts = g.LogBuffer.c_str();
    ImGui::LogFinish();
    std::erase(texts, '\r');  // the toolkit ends logged lines with "\r\n" on Windows

    // Every push of the page has its pop: colours, style values, fonts,
    // IDs, groups, disabled blocks, wrap positions and draw channels.
    ImGuiStackSizes after;
    after.SetToCurrentState();
    // A byte comparison of the two snapshots catches any stack left deeper or shallower. A
    // splitter with more than one channel means channels were split and not merged back.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "unbalanced toolkit stacks";
    EXPECT_EQ(window->DC.TextWrapPosStack.Size, wrap_before);
    EXPECT_LE(window->DrawList->_Splitter._Count, 1);

    ImGui::End();
    ImGui::Render();
    // Ending and rendering must produce vertices, so a body that drew nothing fails here.
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    return texts;
  }

 private:
  testing::HeadlessContext context_;
};

// Queues the widget `id` of the current window for activation in the next
// frame, as keyboard navigation would (a text field takes the keyboard).
void activate(ImGuiID id, bool text_field) {
  ImGuiContext& g = *GImGui;
  // The toolkit handles this id at the next NewFrame, so the widget acts one frame after the
  // caller queued it. The id must be computed under the same ID stack the page uses.
  g.NavNextActivateId = id;
  g.NavNextActivateFlags = text_field ? ImGuiActivateFlags_PreferInput : ImGuiActivateFlags_None;
}

// Whether the page rendered the text (texts: what HeadlessUi::frame returned).
bool shows(const std::string& texts, std::string_view part) {
  return texts.find(part) != std::string::npos;
}
// A separate predicate lets EXPECT_PRED2 print the rendered texts when a part is present that
// should not be.
bool lacks(const std::string& texts, std::string_view part) { return !shows(texts, part); }

// A program copy in `folder`: the executable and the icon file.
void make_copy(const std::string& folder) {
  // Each copy has two files, so removing a copy and its folder counts three elements, as the
  // removal tests expect.
  write_text(join_path(folder, names::kExeFile), "exe");
  write_text(join_path(folder, names::kIconFile), "ico");
}

// The programs folder under the profile's local app data. The default copy is the program folder
// inside it.
std::string programs_dir(const TempProfile& profile) {
  return join_path(profile.local_app_data(), names::kProgramsFolder);
}
std::string default_copy(const TempProfile& profile) {
  return join_path(programs_dir(profile), names::kProgramFolder);
}

// An application object as the pages see it between frames (no start-up
// survey, no pending refresh).
InstallerApp quiet_app() {
  InstallerApp app;
  // A new InstallerApp starts with the refresh set. The Ready page would then re-survey and
  // overwrite the fields a test prepared.
  app.refresh_on_ready = false;
  return app;
}

// ---- Every page variant draws -------------------------------------------------------

TEST(PageFrames, EveryVariantDrawsWithBalancedStacks) {
  // Each variant pairs a page with a setup of the app. The loop checks that every variant draws
  // vertices, keeps the stacks balanced and asks for no close.
  TempProfile profile;
  HeadlessUi ui;
  struct Variant {
    const char* name;
    std::function<void(InstallerApp&)> setup;
    std::function<void(InstallerApp&, UiContext&)> draw;
  };
  const auto welcome = [](InstallerApp& a, UiContext&) { show_welcome_page(a); };
  const auto mode = [](InstallerApp& a, UiContext&) { show_mode_page(a); };
  const auto confirm = [](InstallerApp& a, UiContext&) { show_confirm_page(a); };
  const auto ready = [](InstallerApp& a, UiContext& c) { show_ready_page(a, c.window_handle); };
  const auto work = [](InstallerApp& a, UiContext&) { show_work_page(a); };
  const auto finish = [](InstallerApp& a, UiContext& c) { show_finish_page(a, c); };
  const auto failure = [](InstallerApp& a, UiContext&) { show_failure_page(a); };
  // data sets both survey flags, choice sets the mode and the data flag, and progress sets the
  // progress value.
  const auto data = [](bool crm, bool program) {
    return [=](InstallerApp& a) {
      a.survey.crm_data_found = crm;
      a.survey.program_found = program;
    };
  };
  const auto choice = [](ModeChoice m, bool crm) {
    return [=](InstallerApp& a) {
      a.mode_choice = m;
      a.survey.crm_data_found = crm;
    };
  };
  const auto progress = [](float p) { return [=](InstallerApp& a) { a.progress = p; }; };
  // The list covers each welcome hint, each set of mode-page options, both confirm wordings, each
  // Ready mode plus an entry with the refresh pending, progress at its edges as well as NaN and 7,
  // and the finish and failure pages with and without content.
  const Variant variants[] = {
      {"welcome, nothing found", data(false, false), welcome},
      {"welcome, data", data(true, true), welcome},
      {"welcome, program only", data(false, true), welcome},
      {"mode, nothing found", data(false, false), mode},
      {"mode, program only", data(false, true), mode},
      {"mode, data", data(true, false), mode},
      {"confirm, full install", choice(ModeChoice::FullInstall, true), confirm},
      {"confirm, removal", choice(ModeChoice::FullRemoval, true), confirm},
      {"ready, first install", choice(ModeChoice::FullInstall, false), ready},
      {"ready, update", choice(ModeChoice::Update, true), ready},
      {"ready, full install", choice(ModeChoice::FullInstall, true), ready},
      {"ready, removal", choice(ModeChoice::FullRemoval, true), ready},
      {"ready, on entry", [](InstallerApp& a) { a.refresh_on_ready = true; }, ready},
      {"work, start", progress(0.0f), work},
      {"work, half", progress(0.5f), work},
      {"work, done", progress(1.0f), work},
      {"work, not a number", progress(std::numeric_limits<float>::quiet_NaN()), work},
      {"work, beyond", progress(7.0f), work},
      {"finish, install", [](InstallerApp& a) { a.report = {"Удалён файл: x"}; }, finish},
      {"finish, empty report", [](InstallerApp&) {}, finish},
      {"finish, removal", choice(ModeChoice::FullRemoval, false), finish},
      {"failure", [](InstallerApp& a) { a.failure_detail = "a\nb\nc"; }, failure},
      {"failure, no detail", [](InstallerApp&) {}, failure},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    // Each variant gets a fresh app, so none sees state left by another.
    InstallerApp app = quiet_app();
    v.setup(app);
    UiContext context;
    // Two frames: the second one sees the state the first one left.
    for (int i = 0; i < 2; ++i) ui.frame([&] { v.draw(app, context); });
    // Drawing alone, with no click, must not ask to close the window.
    EXPECT_FALSE(context.close_requested);
  }
}

// ---- What the pages show ------------------------------------------------------------

TEST(WelcomePage, HintFollowsTheSurvey) {
  // The green hint needs data, whatever the program flag says. The amber hint appears only for a
  // program without data. The heading and the no-administrator note appear in all four cases.
  TempProfile profile;
  HeadlessUi ui;
  const std::string green = "Найдена предыдущая установка — можно обновить без потери данных.";
  const std::string amber =
      "Найдена программа, но локальные данные не обнаружены — будет выполнена первая установка.";
  struct Case {
    bool crm, program;
    bool shows_green, shows_amber;
  };
  for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false},
                        Case{true, true, true, false}, Case{false, true, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "crm " << c.crm << " program " << c.program);
    InstallerApp app = quiet_app();
    app.survey.crm_data_found = c.crm;
    app.survey.program_found = c.program;
    const std::string texts = ui.frame([&] { show_welcome_page(app); });
    EXPECT_PRED2(shows, texts, "kavro-crm.example");
    EXPECT_PRED2(shows, texts, "Добро пожаловать в мастер установки");
    EXPECT_PRED2(shows, texts, "права администратора не требуются.");
    EXPECT_EQ(shows(texts, green), c.shows_green);
    EXPECT_EQ(shows(texts, amber), c.shows_amber);
  }
}

// The removal option and its note appear when the program or the data was found, and not when
// nothing was. Drawing leaves the chosen mode at FullInstall.
TEST(ModePage, RemovalOptionOnlyWhenSomethingWasFound) {
  TempProfile profile;
  HeadlessUi ui;
  struct Case {
    bool crm, program, removal;
  };
  for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                        Case{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "crm " << c.crm << " program " << c.program);
    InstallerApp app = quiet_app();
    app.mode_choice = ModeChoice::FullInstall;
    app.survey.crm_data_found = c.crm;
    app.survey.program_found = c.program;
    const std::string texts = ui.frame([&] { show_mode_page(app); });
    EXPECT_PRED2(shows, texts, "Выберите режим установки");
    EXPECT_PRED2(shows, texts, "Обновление");
    EXPECT_PRED2(shows, texts, "Полная установка");
    EXPECT_PRED2(shows, texts, "Удалить локальные данные CRM.");
    EXPECT_EQ(shows(texts, "Удалить CRM с компьютера"), c.removal);
    EXPECT_EQ(shows(texts, "Без переустановки."), c.removal);
    EXPECT_EQ(app.mode_choice, ModeChoice::FullInstall);  // drawing alone chooses nothing
  }
}

// The removal wording lists each of its four loss items as a bullet line. The full-install wording
// lists its own items without the shortcut. Drawing leaves the box unticked.
TEST(ConfirmPage, WordingAndItemsFollowTheChoice) {
  TempProfile profile;
  HeadlessUi ui;
  InstallerApp app = quiet_app();
  app.mode_choice = ModeChoice::FullRemoval;
  std::string texts = ui.frame([&] { show_confirm_page(app); });
  EXPECT_PRED2(shows, texts, "Подтверждение полного удаления");
  EXPECT_PRED2(shows, texts, "Будут безвозвратно удалены:");
  for (std::string_view item : loss_items(ModeChoice::FullRemoval)) {
    EXPECT_PRED2(shows, texts, bullet_line(item));
  }
  EXPECT_PRED2(shows, texts, "Я понимаю последствия и хочу полностью удалить CRM с компьютера");

  app.mode_choice = ModeChoice::FullInstall;
  texts = ui.frame([&] { show_confirm_page(app); });
  EXPECT_PRED2(shows, texts, "Подтверждение удаления данных");
  // The trailing newline shows that the item ends its logged row.
  EXPECT_PRED2(shows, texts, "  • база данных CRM (задачи, лиды, комментарии)\n");
  EXPECT_PRED2(lacks, texts, "ярлык на рабочем столе");
  EXPECT_PRED2(shows, texts, "Я понимаю последствия и хочу выполнить полную установку");
  EXPECT_FALSE(app.data_loss_confirmed);
}

// Progress 0.125 is shown as 13%, following percent_text's rounding, next to the status text and
// the removal heading.
TEST(WorkPages, ShowProgressReportAndFailure) {
  TempProfile profile;
  HeadlessUi ui;
  InstallerApp app = quiet_app();
  app.mode_choice = ModeChoice::FullRemoval;
  app.progress = 0.125f;
  app.status_text = "Удаление копий…";
  std::string texts = ui.frame([&] { show_work_page(app); });
  EXPECT_PRED2(shows, texts, "Идёт удаление…");
  EXPECT_PRED2(shows, texts, "13%");
  EXPECT_PRED2(shows, texts, "Удаление копий…");
  EXPECT_PRED2(shows, texts, "Не закрывайте окно до завершения установки.");

  // After a removal, the finish page prints each report entry on its own row and offers no launch.
  // After an update it offers the launch, and drawing still does not close.
  UiContext context;
  app.report = {"Удалён файл: a", "Удалена пустая папка: b"};
  texts = ui.frame([&] { show_finish_page(app, context); });
  EXPECT_PRED2(shows, texts, "Удаление завершено успешно!");
  EXPECT_PRED2(shows, texts, "Удалён файл: a\n");
  EXPECT_PRED2(shows, texts, "Удалена пустая папка: b");
  EXPECT_PRED2(lacks, texts, "Запустить Kavro CRM сейчас");
  EXPECT_PRED2(shows, texts, "Готово");

  app.mode_choice = ModeChoice::Update;
  texts = ui.frame([&] { show_finish_page(app, context); });
  EXPECT_PRED2(shows, texts, "Установка завершена успешно!");
  EXPECT_PRED2(shows, texts, "Запустить Kavro CRM сейчас");
  EXPECT_FALSE(context.close_requested);

  // The failure page shows the code line only when the detail is non-empty.
  app.failure_title = "Заголовок";
  app.failure_advice = "Совет";
  app.failure_detail = "";
  texts = ui.frame([&] { show_failure_page(app); });
  EXPECT_PRED2(shows, texts, "Заголовок");
  EXPECT_PRED2(shows, texts, "Совет");
  EXPECT_PRED2(lacks, texts, "Код:");
  app.failure_detail = "crm_running";
  texts = ui.frame([&] { show_failure_page(app); });
  EXPECT_PRED2(shows, texts, "Код: crm_running");
}

// ---- Ready page ---------------------------------------------------------------------

TEST(ReadyPage, EntryRefreshesTheSurveyOnceAndForgetsTheFailure) {
  // A new InstallerApp has the refresh pending, so the first Ready frame runs the entry refresh.
  TempProfile profile;
  HeadlessUi ui;
  InstallerApp app;  // refresh_on_ready starts set
  app.mode_choice = ModeChoice::Update;
  app.survey.program_folder_text = "typed earlier";
  app.survey.data_folder_text = "typed earlier too";
  app.failure_title = "title";
  app.failure_advice = "advice";
  app.failure_detail = "detail";
  app.worker_events = make_channel().receiver;

  std::string texts = ui.frame([&] { show_ready_page(app, nullptr); });

  // After one frame the flag is clear, and the failure texts and the worker receiver are gone.
  // Both folder fields are overwritten with the display forms of the default program copy and of
  // the data folder under the roaming app data.
  EXPECT_FALSE(app.refresh_on_ready);
  EXPECT_TRUE(app.failure_title.empty());
  EXPECT_TRUE(app.failure_advice.empty());
  EXPECT_TRUE(app.failure_detail.empty());
  EXPECT_FALSE(app.worker_events.has_value());
  EXPECT_EQ(app.survey.program_folder_text, text::display_form(default_copy(profile)));
  EXPECT_EQ(app.survey.data_folder_text,
            text::display_form(join_path(profile.app_data(), names::kAppId)));
  // Nothing installed: the survey made it a first installation.
  EXPECT_EQ(app.mode_choice, ModeChoice::FullInstall);
  EXPECT_PRED2(shows, texts, "Режим: Первая установка");
  EXPECT_PRED2(shows, texts, "Папка программы:");
  EXPECT_PRED2(shows, texts, "Данные CRM:");
  EXPECT_PRED2(shows, texts, "Ярлык: Рабочий стол → Kavro CRM");

  // The refresh is one-shot: later frames keep the user's edits.
  app.survey.program_folder_text = "edited";
  // A second frame with the flag clear leaves the edited text alone.
  ui.frame([&] { show_ready_page(app, nullptr); });
  EXPECT_EQ(app.survey.program_folder_text, "edited");
}

// In removal mode the page hides the folder fields, and also the extra-copies card with its result
// line, even though other copies and a result are set.
TEST(ReadyPage, RemovalShowsNoFoldersButTheRunName) {
  TempProfile profile;
  HeadlessUi ui;
  InstallerApp app = quiet_app();
  app.mode_choice = ModeChoice::FullRemoval;
  app.survey.crm_data_found = true;
  app.survey.other_copies = {"elsewhere"};
  app.extra_copies_result = "Удалено элементов: 3";
  const std::string texts = ui.frame([&] { show_ready_page(app, nullptr); });
  EXPECT_PRED2(shows, texts, "Готово к удалению");
  EXPECT_PRED2(shows, texts, "Будут удалены все найденные копии программы, данные CRM и ярлык.");
  EXPECT_PRED2(shows, texts, "Перед удалением закройте Kavro CRM.");
  EXPECT_PRED2(shows, texts, "Режим: Полное удаление CRM с компьютера");
  EXPECT_PRED2(lacks, texts, "Папка программы:");
  EXPECT_PRED2(lacks, texts, "Найдены лишние копии");
  EXPECT_PRED2(lacks, texts, "Удалено элементов");
}

TEST(ReadyPage, OtherCopiesFollowTheProgramFolderField) {
  TempProfile profile;
  HeadlessUi ui;
  const std::string main_copy = default_copy(profile);
  const std::string other = join_path(programs_dir(profile), "Старая копия");
  // Two copies are laid out on disk: the default one and another beside it in the programs folder.
  make_copy(main_copy);
  make_copy(other);

  InstallerApp app = quiet_app();
  app.mode_choice = ModeChoice::Update;
  app.survey.crm_data_found = true;
  app.survey.program_found = true;
  app.survey.program_folder_text = "  " + main_copy + " ";  // trimmed before use
  app.extra_copies_result = "stale result";
  // One frame recomputes other_copies from the trimmed field. The default copy matches it, so only
  // the other copy remains.
  ui.frame([&] { show_ready_page(app, nullptr); });
  EXPECT_EQ(app.survey.other_copies, std::vector<std::string>{other});

  // Drawn with the other copy listed: the card, its entry and the result.
  app.remove_extra_copies = false;
  // Drawing does not clear extra_copies_result, so the stale text shows inside the card.
  std::string texts = ui.frame([&] { show_ready_page(app, nullptr); });
  EXPECT_PRED2(shows, texts, "Найдены лишние копии программы на этом компьютере:");
  EXPECT_PRED2(shows, texts, bullet_line(other));
  EXPECT_PRED2(shows, texts, "stale result");
  EXPECT_PRED2(shows, texts, "Найдена установленная программа — путь подставлен автоматически");
  EXPECT_PRED2(shows, texts, "Режим: Обновление (данные сохраняются)");
  EXPECT_PRED2(lacks, texts, "Папка программы не совпадает");
  // An update with other copies switches their removal back on.
  EXPECT_TRUE(app.remove_extra_copies);

  // A field naming no installed copy: both are others, and the update warns.
  app.survey.program_folder_text = join_path(programs_dir(profile), "Новая");
  // The first frame recomputes the list from the new field. The second draws the mismatch warning
  // against it.
  ui.frame([&] { show_ready_page(app, nullptr); });
  texts = ui.frame([&] { show_ready_page(app, nullptr); });
  EXPECT_EQ(app.survey.other_copies.size(), 2u);
  EXPECT_PRED2(shows, texts, "Папка программы не совпадает с найденной установкой.");

  // An empty field names no folder: no warning, every copy is another one.
  app.survey.program_folder_text = " ";
  // A blank field trims to empty and names no folder, so no mismatch warning appears and both
  // copies count as others.
  texts = ui.frame([&] { show_ready_page(app, nullptr); });
  EXPECT_PRED2(lacks, texts, "Папка программы не совпадает");
  EXPECT_EQ(app.survey.other_copies.size(), 2u);
}

TEST(ReadyPage, TypingGrowsTheFolderTextInPlace) {
  TempProfile profile;
  HeadlessUi ui;
  InstallerApp app = quiet_app();
  app.mode_choice = ModeChoice::FullInstall;
  app.survey.program_folder_text = "old";
  const auto draw = [&] { show_ready_page(app, nullptr); };
  // The prelude pushes the field's label as the page does, so the "##folder" id matches, and it
  // queues the activation as a text field.
  ui.frame(draw, [] {
    ImGui::PushID("Папка программы:");
    activate(ImGui::GetID("##folder"), true);
    ImGui::PopID();
  });
  ui.frame(draw);  // the field takes the keyboard, its text selected

  std::string typed;
  // Forty segments make 670 bytes of UTF-8, far more than "old", so the field must grow the string
  // it edits. The selected old text is replaced whole.
  for (int i = 0; i < 40; ++i) typed += "/Папка №" + std::to_string(i);
  ImGui::GetIO().AddInputCharactersUTF8(typed.c_str());
  ui.frame(draw);

  EXPECT_EQ(app.survey.program_folder_text, typed);
  // The data folder field keeps its empty starting value; typing reached only the program field.
  EXPECT_EQ(app.survey.data_folder_text, "");
}

TEST(ReadyPage, RemoveNowButtonRemovesTheOtherCopies) {
  TempProfile profile;
  HeadlessUi ui;
  const std::string other = join_path(programs_dir(profile), "B");
  make_copy(default_copy(profile));
  make_copy(other);
  InstallerApp app = quiet_app();
  app.mode_choice = ModeChoice::FullInstall;
  app.survey.program_folder_text = default_copy(profile);
  const auto draw = [&] { show_ready_page(app, nullptr); };
  ui.frame(draw);  // lists the other copy
  ASSERT_EQ(app.survey.other_copies.size(), 1u);
  // The button is activated by the id of its label. The activation is queued in the second frame's
  // prelude and acts in the third frame.
  ui.frame(draw, [] { activate(ImGui::GetID("Удалить лишние копии сейчас"), false); });
  ui.frame(draw);

  // The other copy held an executable, an icon and its folder: three elements.
  EXPECT_EQ(app.extra_copies_result, "Удалено элементов: 3");
  EXPECT_FALSE(path_exists(other));
  EXPECT_TRUE(app.survey.other_copies.empty());
  // Without other copies the card, and with it the result line, is gone.
  EXPECT_PRED2(lacks, ui.frame(draw), "Удалено элементов");
}

// ---- remove_extra_copies_now --------------------------------------------------------

TEST(RemoveExtraCopiesNow, RemovesEveryCopyButTheChosenOne) {
  TempProfile profile;
  // The kept copy is the field's folder. A counts three elements: two files and its folder. B
  // loses its executable and paths file, but the user's notes keep its folder, so it counts two.
  // Five elements in all.
  const std::string keep = default_copy(profile);
  const std::string a = join_path(programs_dir(profile), "A");
  const std::string b = join_path(programs_dir(profile), "B");
  make_copy(keep);
  make_copy(a);  // executable and icon: 2 files and the folder
  write_text(join_path(b, names::kExeFile), "exe");
  write_text(join_path(b, names::kPathsFile), "D\n");
  write_text(join_path(b, "notes.txt"), "user's");  // keeps the folder: 2 files only

  InstallerApp app = quiet_app();
  app.survey.program_folder_text = keep;
  app.survey.other_copies = {"stale"};
  remove_extra_copies_now(app);

  EXPECT_EQ(app.extra_copies_result, "Удалено элементов: 5");
  EXPECT_TRUE(path_exists(join_path(keep, names::kExeFile)));
  EXPECT_FALSE(path_exists(a));
  EXPECT_FALSE(path_exists(join_path(b, names::kExeFile)));
  EXPECT_TRUE(path_exists(join_path(b, "notes.txt")));
  EXPECT_TRUE(app.survey.other_copies.empty());  // refreshed

  // Nothing left to remove.
  remove_extra_copies_now(app);
  // With no other copy left, the result reports that none was found, not a count of zero.
  EXPECT_EQ(app.extra_copies_result, "Лишние копии не найдены.");
}

TEST(RemoveExtraCopiesNow, StopsAtTheFirstFailure) {
  TempProfile profile;
  // Three copies are removed in find_installed_copies order. With an empty field, none of them is
  // kept.
  const std::vector<std::string> folders = {default_copy(profile),
                                            join_path(programs_dir(profile), "A"),
                                            join_path(programs_dir(profile), "B")};
  for (const std::string& f : folders) make_copy(f);
  // Removal order is the copy-list order; an empty field keeps no copy.
  const std::vector<Path> order = find_installed_copies();
  ASSERT_EQ(order.size(), 3u);
  // The second copy's icon is a folder with content: deleting it as a file fails.
  const std::string blocked = join_path(order[1], names::kIconFile);
  // Deleting the icon file and then writing a file beneath the same path turns the icon into a
  // non-empty folder.
  ASSERT_TRUE(os::delete_file(blocked).ok());
  write_text(join_path(blocked, "inside.txt"), "x");

  InstallerApp app = quiet_app();
  app.survey.program_folder_text = "";
  app.survey.other_copies = {"kept as it was"};
  remove_extra_copies_now(app);

  // The result must start with the error prefix, the display form of the blocked path and a colon.
  // The text after that is not checked.
  EXPECT_EQ(
      app.extra_copies_result.rfind("Ошибка: удаление " + text::display_form(blocked) + ": ", 0),
      0u)
      << app.extra_copies_result;
  // The first copy is gone entirely. The second lost its executable before the icon failed. The
  // third is untouched, so removal stopped at the first failure.
  EXPECT_FALSE(path_exists(order[0]));
  EXPECT_FALSE(path_exists(join_path(order[1], names::kExeFile)));
  EXPECT_TRUE(path_exists(join_path(order[2], names::kExeFile)));
  EXPECT_TRUE(path_exists(join_path(order[2], names::kIconFile)));
  // After a failure the other-copies list stays as it was and is not refreshed.
  EXPECT_EQ(app.survey.other_copies, std::vector<std::string>{"kept as it was"});
}

}  // namespace
}  // namespace kavro
