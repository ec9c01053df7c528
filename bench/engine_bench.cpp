// The engine's two heavy jobs against the plainest tools for the same work:
//   * an installation (survey, program files, paths file, shortcut) against
//     copying a file of the executable payload's size;
//   * a full removal of a data folder of 20,000 small files against rm -rf.
// Run: kavro_bench [--benchmark_repetitions=N]. The byte count of the payload
// that was built in is shown as the "payload_bytes" counter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/copies.h"
#include "engine/data_ownership.h"
#include "engine/install.h"
#include "engine/payload.h"
#include "engine/removal.h"
#include "engine/unpack.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

// With 500 files a folder, the 20,000 files fill 40 sub-folders, att0 to att39.
constexpr int kDataFiles = 20000;
constexpr int kFilesPerFolder = 500;

// A CRM data folder of kDataFiles small files in sub-folders.
void make_data_folder(const std::string& dir) {
  testing::make_dirs(dir);
  testing::write_text(join_path(dir, names::kDatabaseFile), "db");
  for (int i = 0; i < kDataFiles; ++i) {
    // Example: file 1234 goes to att2 (1234 / 500 = 2) as 1234.txt. The folder is created at i =
    // 1000, since 1000 % 500 == 0, so each sub-folder exists before its first file is written.
    const std::string sub = join_path(dir, "att" + std::to_string(i / kFilesPerFolder));
    if (i % kFilesPerFolder == 0) testing::make_dirs(sub);
    const std::string body = "attachment " + std::to_string(i);
    (void)os::write_file(join_path(sub, std::to_string(i) + ".txt"),
                         std::as_bytes(std::span(body.data(), body.size())));
  }
}

// Called after the loop, so iterations() is the final count. The bytes processed are iterations
// times the unpacked executable size, which lets the report show throughput against the plain
// copy.
void set_payload_counter(benchmark::State& state) {
  state.counters["payload_bytes"] = static_cast<double>(payload::application_executable().size);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(payload::application_executable().size));
}

void BM_InstallJob(benchmark::State& state) {
  // The desktop folder is made before the loop because the install job writes a shortcut there.
  testing::TempProfile profile;
  testing::make_dirs(profile.desktop());
  const InstallPaths paths =
      make_install_paths(profile / "profile/AppData/Local/Programs/KavroCRM",
                         profile / "profile/AppData/Roaming/ru.dalvo-crm.app");
  // Every iteration installs into the same program folder, so only one installed copy exists at
  // any time. Later iterations write over the previous iteration's files.
  for (auto _ : state) {
    // A fresh channel for each job, whose progress goes to the sender.
    ChannelPair channel = make_channel();
    JobOutcome outcome = run_install(InstallMode::FirstInstall, paths, false, channel.sender);
    // After SkipWithError the library requires the loop to be left, hence the break.
    if (!outcome.ok()) {
      state.SkipWithError(outcome.failure.c_str());
      break;
    }
  }
  set_payload_counter(state);
}
// Real time is used because most of the job is waiting on the file system, which the thread's
// processor time would not show.
BENCHMARK(BM_InstallJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainCopyOfThePayload(benchmark::State& state) {
  testing::TempDir dir;
  const std::string source = dir / "source.exe";
  const std::string target = dir / "target.exe";
  // The source is written once, outside the timed loop. Each iteration then overwrites the same
  // target.
  if (!write_unpacked(source, payload::application_executable(), os::FileKind::Data).ok()) {
    state.SkipWithError("cannot write the source file");
    return;
  }
  for (auto _ : state) {
    std::error_code ec;
    // The error_code form reports failure through ec instead of throwing out of the benchmark.
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      state.SkipWithError(ec.message().c_str());
      break;
    }
  }
  set_payload_counter(state);
}
BENCHMARK(BM_PlainCopyOfThePayload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemovalJob(benchmark::State& state) {
  testing::TempProfile profile;
  testing::make_dirs(profile.desktop());
  const std::string data = profile / "profile/AppData/Roaming/ru.dalvo-crm.app";
  for (auto _ : state) {
    // Rebuilding the 20,000 files is left out of the timing; only the removal is measured.
    state.PauseTiming();
    make_data_folder(data);
    state.ResumeTiming();
    ChannelPair channel = make_channel();
    JobOutcome outcome = run_removal(channel.sender);
    // Success needs both an ok outcome and the data folder gone. The message tells the two
    // failures apart.
    if (!outcome.ok() || testing::path_exists(data)) {
      state.SkipWithError(outcome.ok() ? "data left behind" : outcome.failure.c_str());
      break;
    }
  }
  state.counters["files"] = kDataFiles;
}
// The iteration count is fixed at 5 because each iteration rebuilds 20,000 files. Letting the
// library choose the count would multiply that setup.
BENCHMARK(BM_RemovalJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_DeleteDataFolder(benchmark::State& state) {
  testing::TempDir dir;
  const std::string data = dir / std::string(names::kAppId);
  for (auto _ : state) {
    state.PauseTiming();
    make_data_folder(data);
    state.ResumeTiming();
    // Only the data-deletion step: a plan for the folder, carried out at once, without the rest of
    // the removal job.
    Result<std::vector<std::string>> st = carry_out_data_deletion(plan_data_deletion(data), "");
    if (!st.ok()) {
      state.SkipWithError(st.failure().c_str());
      break;
    }
  }
  state.counters["files"] = kDataFiles;
}
BENCHMARK(BM_DeleteDataFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RmRf(benchmark::State& state) {
  testing::TempDir dir;
  const std::string data = dir / "data";
  const std::string command = "rm -rf '" + data + "'";
  for (auto _ : state) {
    state.PauseTiming();
    make_data_folder(data);
    state.ResumeTiming();
    // A nonzero exit status or a folder still present both count as failure.
    if (std::system(command.c_str()) != 0 || testing::path_exists(data)) {
      state.SkipWithError("rm -rf failed");
      break;
    }
  }
  state.counters["files"] = kDataFiles;
}
// Same fixed five iterations as the other deletions, so all three are timed over the same data.
BENCHMARK(BM_RmRf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace kavro

BENCHMARK_MAIN();
