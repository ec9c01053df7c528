// The install job against a plain copy of the same bytes, on either build
// (the Windows one under Wine): a first installation of the built-in payload
// (decompressed and checked while written, icon, paths file, shortcut) into
// a throwaway profile, and the system's plain file copy of the payload's
// decompressed executable. Prints the median and the fastest of each.
// A benchmark, not a test. Usage: install_timing [RUNS]   (default 15)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "discovery/paths_file.h"
#include "discovery/survey.h"
#include "engine/install.h"
#include "engine/payload.h"
#include "engine/shortcut.h"
#include "engine/unpack.h"
#include "platform/platform.h"
#include "support/plain_copy.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %8.2f ms  fastest %8.2f ms  (%zu runs)\n", what, ms[ms.size() / 2],
              ms.front(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kavro;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const payload::PackedItem exe = payload::application_executable();
  std::printf("payload: %llu bytes, carried as %zu bytes\n",
              static_cast<unsigned long long>(exe.size), exe.compressed.size());

  testing::TempProfile profile;
  testing::make_dirs(profile.desktop());
  std::vector<double> install, copy;
  for (int i = 0; i < runs; ++i) {
    // A new program folder each time: every run is a first installation.
    const InstallPaths paths = make_install_paths(
        profile / ("profile/AppData/Local/Programs/KavroCRM" + std::to_string(i)),
        profile / "profile/AppData/Roaming/ru.dalvo-crm.app");
    ChannelPair channel = make_channel();
    Clock::time_point start = Clock::now();
    JobOutcome outcome = run_install(InstallMode::FirstInstall, paths, false, channel.sender);
    install.push_back(ms_since(start));
    if (!outcome.ok()) {
      std::fprintf(stderr, "install failed: %s\n", outcome.failure.c_str());
      return 1;
    }
    // Only one copy may stay installed for the next first installation.
    if (!os::delete_tree(paths.program_dir).ok()) return 1;
  }

  testing::TempDir dir;
  const std::string source = dir / "source.exe";
  if (!write_unpacked(source, exe, os::FileKind::Data).ok()) return 1;
  for (int i = 0; i < runs; ++i) {
    const std::string target = dir / ("copy" + std::to_string(i) + ".exe");
    Clock::time_point start = Clock::now();
    std::string failure = bench::plain_copy(source, target);
    copy.push_back(ms_since(start));
    if (!failure.empty()) {
      std::fprintf(stderr, "copy failed: %s\n", failure.c_str());
      return 1;
    }
  }
  // The part of the job that is computation alone: decompressing the
  // executable and taking its digest, with nothing written.
  std::vector<double> unpack_only;
  for (int i = 0; i < runs; ++i) {
    Clock::time_point start = Clock::now();
    Status st = unpack_to(exe, [](std::span<const std::byte>) { return Status::success(); });
    unpack_only.push_back(ms_since(start));
    if (!st.ok()) return 1;
  }
  // The job's other steps one by one, each on its own: the questions asked
  // before anything is written, the executable written in place (decompressed,
  // checked, flushed, renamed), the small files and the shortcut.
  std::vector<double> questions, exe_write, small_files, shortcut;
  const InstallPaths paths =
      make_install_paths(profile / "profile/AppData/Local/Programs/Steps",
                         profile / "profile/AppData/Roaming/ru.dalvo-crm.app");
  if (!os::create_directories(paths.program_dir).ok()) return 1;
  for (int i = 0; i < runs; ++i) {
    Clock::time_point start = Clock::now();
    const bool running = crm_app_running();
    const bool has_data = has_crm_data(find_data_folder());
    const std::size_t copies = find_installed_copies().size();
    questions.push_back(ms_since(start));
    if (running || has_data || copies > 1) return 1;
    start = Clock::now();
    if (!write_unpacked(paths.exe_path, exe, os::FileKind::Program).ok()) return 1;
    exe_write.push_back(ms_since(start));
    start = Clock::now();
    if (!write_unpacked(paths.icon_path, payload::application_icon(), os::FileKind::Data).ok() ||
        !write_paths_file(paths.program_dir, paths.data_dir).ok()) {
      return 1;
    }
    small_files.push_back(ms_since(start));
    start = Clock::now();
    if (!create_desktop_shortcut(paths.exe_path, paths.program_dir, paths.icon_path).ok()) return 1;
    shortcut.push_back(ms_since(start));
  }
  print("install job (first installation)", install);
  print("  of it: decompression and digest", unpack_only);
  print("  of it: questions before writing", questions);
  print("  of it: executable written and renamed", exe_write);
  print("  of it: icon and paths file", small_files);
  print("  of it: desktop shortcut", shortcut);
  print("plain copy of the executable's bytes", copy);
  return 0;
}
