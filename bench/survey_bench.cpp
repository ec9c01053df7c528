// What one redraw of the Ready page costs in survey questions, on a machine
// in a realistic state: a few hundred processes, a few dozen sub-folders
// under %LOCALAPPDATA%\Programs (three of them copies), a desktop shortcut
// to a copy elsewhere, and CRM data named by a paths file.
//
// Linux build only: the sleeping processes are started with posix_spawn.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "discovery/paths_file.h"
#include "discovery/shortcut_reader.h"
#include "discovery/survey.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "shell/running_check.h"

extern char** environ;

namespace kavro {
namespace {

constexpr int kSleepers = 300;
constexpr int kProgramsEntries = 36;

void write(const Path& file, const std::string& content) {
  if (!os::write_file(file, std::as_bytes(std::span(content))).ok()) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

void make_dirs(const Path& dir) {
  if (!os::create_directories(dir).ok()) {
    std::fprintf(stderr, "cannot create %s\n", dir.c_str());
    std::exit(1);
  }
}

// The machine state the benchmarks run against; undone at the end.
class Machine {
 public:
  Machine() {
    char pattern[] = "/tmp/kavro-survey-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    root_ = pattern;
    const Path profile = join_path(root_, "profile");
    const Path roaming = join_path(join_path(profile, "AppData"), "Roaming");
    const Path local = join_path(join_path(profile, "AppData"), "Local");
    setenv("USERPROFILE", profile.c_str(), 1);
    setenv("APPDATA", roaming.c_str(), 1);
    setenv("LOCALAPPDATA", local.c_str(), 1);

    const Path programs = join_path(local, "Programs");
    for (int i = 0; i < kProgramsEntries; ++i) {
      const Path app = join_path(programs, "Vendor App " + std::to_string(i));
      make_dirs(app);
      write(join_path(app, "app.exe"), "MZ");
    }
    write(join_path(programs, "desktop.ini"), "[.ShellClassInfo]\n");
    const Path data = join_path(roaming, "ru.dalvo-crm.app");
    make_dirs(data);
    write(join_path(data, "crm.db"), "SQLite format 3");
    for (const char* name : {"KavroCRM", "KavroCRM-old", "Kavro CRM test"}) {
      const Path copy = join_path(programs, name);
      make_dirs(copy);
      write(join_path(copy, "dalvo-crm.exe"), "MZ");
      write(join_path(copy, "KavroCRM.ico"), "ico");
      (void)write_paths_file(copy, data);
    }
    const Path custom = join_path(join_path(root_, "Apps"), "KavroCRM");
    make_dirs(custom);
    write(join_path(custom, "dalvo-crm.exe"), "MZ");
    const Path desktop = join_path(profile, "Desktop");
    make_dirs(desktop);
    os::ShortcutProperties link;
    link.target = join_path(custom, "dalvo-crm.exe");
    link.working_dir = custom;
    link.icon_path = join_path(custom, "KavroCRM.ico");
    if (!os::save_shortcut(join_path(desktop, "Kavro CRM.lnk"), link).ok()) std::exit(1);

    char sleep_path[] = "/bin/sleep";
    char seconds[] = "3600";
    char* argv[] = {sleep_path, seconds, nullptr};
    for (int i = 0; i < kSleepers; ++i) {
      pid_t pid = 0;
      if (posix_spawn(&pid, sleep_path, nullptr, nullptr, argv, environ) == 0) {
        children_.push_back(pid);
      }
    }
  }

  ~Machine() {
    for (pid_t pid : children_) kill(pid, SIGKILL);
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
    (void)os::delete_tree(root_);
  }

  std::size_t processes() const {
    const auto names = os::running_executable_names();
    return names ? names->size() : 0;
  }

 private:
  Path root_;
  std::vector<pid_t> children_;
};

// The state of the window on the Ready page in Update mode with data found.
struct ReadyPage {
  ReadyPage() {
    ModeChoice initial = ModeChoice::Update;
    survey_machine(survey, initial);
  }
  MachineSurvey survey;
  ModeChoice mode = ModeChoice::Update;
  bool remove_extra_copies = false;
};

// The questions of one Ready-page frame: the running-application check of
// the page body and of the action button, the other-copies list, and the
// update check of the program folder field.
void BM_ReadyPageFrame(benchmark::State& state) {
  ReadyPage page;
  for (auto _ : state) {
    benchmark::DoNotOptimize(crm_app_running());
    benchmark::DoNotOptimize(crm_app_running());
    refresh_other_copies(page.survey, page.mode, page.remove_extra_copies);
    const Path field = text::trim_white_space(page.survey.program_folder_text);
    if (!find_installed_copies().empty()) benchmark::DoNotOptimize(is_installed_copy(field));
  }
  state.counters["other_copies"] = static_cast<double>(page.survey.other_copies.size());
}
BENCHMARK(BM_ReadyPageFrame)->Unit(benchmark::kMicrosecond);

// The same frame as the window asks it: the running check through the
// window's cache (one look at the process list per 250 ms, shared by the
// page body and the button), with frames 16 ms apart as when the pointer
// moves over the page.
void BM_ReadyPageFrameAsDrawn(benchmark::State& state) {
  ReadyPage page;
  InstallerApp app;
  for (auto _ : state) {
    // Age the cached answer by one 60 Hz frame per iteration.
    if (app.running_check.asked_at) *app.running_check.asked_at -= std::chrono::milliseconds(16);
    benchmark::DoNotOptimize(app_running_now(app));
    benchmark::DoNotOptimize(app_running_now(app));
    refresh_other_copies(page.survey, page.mode, page.remove_extra_copies);
    const Path field = text::trim_white_space(page.survey.program_folder_text);
    if (!find_installed_copies().empty()) benchmark::DoNotOptimize(is_installed_copy(field));
  }
}
BENCHMARK(BM_ReadyPageFrameAsDrawn)->Unit(benchmark::kMicrosecond);

void BM_CrmAppRunning(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(crm_app_running());
}
BENCHMARK(BM_CrmAppRunning)->Unit(benchmark::kMicrosecond);

void BM_FindInstalledCopies(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(find_installed_copies());
}
BENCHMARK(BM_FindInstalledCopies)->Unit(benchmark::kMicrosecond);

void BM_ShortcutProgramFolder(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(shortcut_program_folder());
}
BENCHMARK(BM_ShortcutProgramFolder)->Unit(benchmark::kMicrosecond);

void BM_RefreshOtherCopies(benchmark::State& state) {
  ReadyPage page;
  for (auto _ : state) refresh_other_copies(page.survey, page.mode, page.remove_extra_copies);
}
BENCHMARK(BM_RefreshOtherCopies)->Unit(benchmark::kMicrosecond);

void BM_IsInstalledCopy(benchmark::State& state) {
  ReadyPage page;
  for (auto _ : state) benchmark::DoNotOptimize(is_installed_copy(page.survey.program_folder_text));
}
BENCHMARK(BM_IsInstalledCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavro

int main(int argc, char** argv) {
  kavro::Machine machine;
  benchmark::AddCustomContext("processes", std::to_string(machine.processes()));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
