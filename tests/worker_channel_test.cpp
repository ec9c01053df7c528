/*
 * Tests the channel that carries WorkerEvent values from a worker to the window, and the job that
 * writes into it. make_channel yields a Sender and a Receiver. try_receive reports Received while
 * events are queued, Empty while the sender still lives, and Disconnected once the sender is gone
 * and the queue is drained. Dropping, moving or replacing either end closes its channel, and send
 * then returns false. The job tests run run_job or spawn_worker against a temporary profile and
 * check that one FinishedEvent ends the stream.
 */
#include "engine/worker_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "engine/job.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::Collected;
using testing::Progress;
using RxStatus = Receiver::Status;

// Wraps a ProgressEvent as a WorkerEvent so sends in the tests stay short.
WorkerEvent progress(std::string text, float fraction) {
  return ProgressEvent{std::move(text), fraction};
}

// std::get throws when the event is not a ProgressEvent, so an event of the wrong kind fails the
// test instead of passing silently.
std::string text_of(const WorkerEvent& e) { return std::get<ProgressEvent>(e).text; }

// The receiver reports Empty both before any send and after all three events are read, because the
// sender is still alive. Events come out in send order, with the Finished last.
TEST(WorkerChannel, DeliversInOrderAndReportsEmptyWhileTheSenderLives) {
  ChannelPair ch = make_channel();
  WorkerEvent got;
  EXPECT_EQ(ch.receiver.try_receive(got), RxStatus::Empty);

  ASSERT_TRUE(ch.sender.send(progress("один", 0.1f)));
  ASSERT_TRUE(ch.sender.send(progress("два", 0.2f)));
  ASSERT_TRUE(ch.sender.send(FinishedEvent{JobOutcome::success({"строка"})}));

  ASSERT_EQ(ch.receiver.try_receive(got), RxStatus::Received);
  EXPECT_EQ(text_of(got), "один");
  EXPECT_FLOAT_EQ(std::get<ProgressEvent>(got).fraction, 0.1f);
  ASSERT_EQ(ch.receiver.try_receive(got), RxStatus::Received);
  EXPECT_EQ(text_of(got), "два");
  ASSERT_EQ(ch.receiver.try_receive(got), RxStatus::Received);
  ASSERT_TRUE(std::holds_alternative<FinishedEvent>(got));
  EXPECT_EQ(std::get<FinishedEvent>(got).outcome.report, std::vector<std::string>{"строка"});

  EXPECT_EQ(ch.receiver.try_receive(got), RxStatus::Empty);
  EXPECT_EQ(ch.receiver.try_receive(got), RxStatus::Empty);
}

// The moved-from sender left in ch refuses sends. The two events queued before the move and drop
// are still delivered, and only after they are read does the receiver report Disconnected, on
// every later call too.
TEST(WorkerChannel, QueuedEventsOutliveTheSenderThenDisconnected) {
  ChannelPair ch = make_channel();
  ASSERT_TRUE(ch.sender.send(progress("a", 0.0f)));
  ASSERT_TRUE(ch.sender.send(progress("b", 0.5f)));
  { Sender gone = std::move(ch.sender); }
  EXPECT_FALSE(ch.sender.send(progress("moved-from", 1.0f)));

  WorkerEvent got;
  ASSERT_EQ(ch.receiver.try_receive(got), RxStatus::Received);
  EXPECT_EQ(text_of(got), "a");
  ASSERT_EQ(ch.receiver.try_receive(got), RxStatus::Received);
  EXPECT_EQ(text_of(got), "b");
  EXPECT_EQ(ch.receiver.try_receive(got), RxStatus::Disconnected);
  EXPECT_EQ(ch.receiver.try_receive(got), RxStatus::Disconnected);
}

// Once the receiver is dropped, every send fails, a Finished included. The moved-from receiver
// left in ch reports Disconnected rather than Empty, even though an event had been queued.
TEST(WorkerChannel, SendFailsOnceTheReceiverIsGone) {
  ChannelPair ch = make_channel();
  ASSERT_TRUE(ch.sender.send(progress("queued, never read", 0.1f)));
  { Receiver gone = std::move(ch.receiver); }
  EXPECT_FALSE(ch.sender.send(progress("lost", 0.2f)));
  EXPECT_FALSE(ch.sender.send(FinishedEvent{JobOutcome::fail("lost")}));

  WorkerEvent got;
  EXPECT_EQ(ch.receiver.try_receive(got), RxStatus::Disconnected);  // moved-from end
}

// Move-assigning into a Receiver drops the end it held, so the first channel's sender now fails.
// Move-assigning into a Sender likewise drops the second channel's sender. The window then gets
// its one queued event and after it Disconnected.
TEST(WorkerChannel, ReplacingAnEndClosesTheOldChannel) {
  ChannelPair first = make_channel();
  ChannelPair second = make_channel();
  Receiver window = std::move(first.receiver);
  window = std::move(second.receiver);  // a new job replaces the old receiver
  EXPECT_FALSE(first.sender.send(progress("old job", 0.5f)));
  EXPECT_TRUE(second.sender.send(progress("new job", 0.5f)));

  Sender worker = std::move(second.sender);
  worker = std::move(first.sender);  // the new channel's sender is dropped here
  WorkerEvent got;
  ASSERT_EQ(window.try_receive(got), RxStatus::Received);
  EXPECT_EQ(text_of(got), "new job");
  EXPECT_EQ(window.try_receive(got), RxStatus::Disconnected);
}

// Default-constructed ends belong to no channel: send fails, and try_receive reports Disconnected,
// not Empty.
TEST(WorkerChannel, DefaultEndsAreClosed) {
  Sender sender;
  Receiver receiver;
  WorkerEvent got;
  EXPECT_FALSE(sender.send(progress("x", 0.0f)));
  EXPECT_EQ(receiver.try_receive(got), RxStatus::Disconnected);
}

// The producer owns the sender through the lambda capture, so the sender is dropped with the
// thread's callable, and only that lets the consumer loop reach Disconnected. Each progress text
// must equal the running counter, which proves order. All 10000 must arrive, then one Finished,
// and nothing after it.
TEST(WorkerChannel, ConcurrentProducerKeepsOrderAndCount) {
  constexpr int kEvents = 10000;
  ChannelPair ch = make_channel();
  std::thread producer([sender = std::move(ch.sender)] {
    for (int i = 0; i < kEvents; ++i) {
      EXPECT_TRUE(sender.send(progress(std::to_string(i), static_cast<float>(i) / kEvents)));
    }
    EXPECT_TRUE(sender.send(FinishedEvent{JobOutcome::success({"done"})}));
  });

  int next = 0;
  bool finished = false;
  WorkerEvent got;
  while (true) {
    RxStatus st = ch.receiver.try_receive(got);
    if (st == RxStatus::Disconnected) break;
    // Empty means the producer is still running: yield and poll again.
    if (st == RxStatus::Empty) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_FALSE(finished) << "event after Finished";
    if (auto* p = std::get_if<ProgressEvent>(&got)) {
      ASSERT_EQ(p->text, std::to_string(next));
      ++next;
    } else {
      finished = true;
    }
  }
  producer.join();
  EXPECT_EQ(next, kEvents);
  EXPECT_TRUE(finished);
}

// Drops the receiver while the producer may still be sending. The producer sends 5000 events,
// waits for the drop flag, then sends 1000 more, and all 1000 must be refused. The consumer takes
// 100 events before the drop, so at least that many sends were accepted.
TEST(WorkerChannel, ReceiverDroppedWhileAThreadIsSending) {
  ChannelPair ch = make_channel();
  std::atomic<bool> dropped{false};
  std::atomic<int> accepted{0};
  std::atomic<int> refused{0};
  std::thread producer([&, sender = std::move(ch.sender)] {
    for (int i = 0; i < 5000; ++i) {
      if (sender.send(progress("before", 0.0f))) ++accepted;
    }
    while (!dropped.load()) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) {
      if (!sender.send(progress("after", 0.0f))) ++refused;
    }
  });
  WorkerEvent got;
  int taken = 0;
  // This busy loop always ends: the producer sends 5000 events before it waits on the flag.
  while (taken < 100) {
    if (ch.receiver.try_receive(got) == RxStatus::Received) ++taken;
  }
  { Receiver gone = std::move(ch.receiver); }  // events still queued are freed with it
  dropped.store(true);
  producer.join();
  EXPECT_EQ(refused.load(), 1000);
  EXPECT_GE(accepted.load(), taken);
}

// ---- The job ------------------------------------------------------------------------

TEST(WorkerJob, RunJobEndsWithExactlyOneFinished) {
  // A full removal with nothing installed in the temporary profile still succeeds. run_job is
  // called directly, and its events must drain as five progress texts in order and exactly one ok
  // Finished. Disconnected must follow, showing that the job released the sending end it was
  // given.
  testing::TempProfile profile;
  ChannelPair ch = make_channel();
  WorkerJob job;
  job.events = std::move(ch.sender);
  job.mode = InstallMode::FullRemoval;
  run_job(std::move(job));

  WorkerEvent got;
  std::vector<std::string> texts;
  int finished = 0;
  RxStatus st;
  // The loop stops at the first status other than Received. Empty here would mean the sender is
  // still alive, which the assertion below reports.
  while ((st = ch.receiver.try_receive(got)) == RxStatus::Received) {
    ASSERT_EQ(finished, 0) << "event after Finished";
    if (auto* p = std::get_if<ProgressEvent>(&got)) {
      texts.push_back(p->text);
    } else {
      ++finished;
      const JobOutcome& o = std::get<FinishedEvent>(got).outcome;
      ASSERT_TRUE(o.ok()) << o.failure;
      EXPECT_EQ(o.report.back(), "Kavro CRM полностью удалена с этого компьютера.");
    }
  }
  EXPECT_EQ(st, RxStatus::Disconnected) << "run_job keeps its sending end";
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Подготовка…", "Удаление копий программы…",
                                      "Удаление локальных данных…", "Удаление ярлыка…", "Готово"}));
}

// With install paths under the profile, FirstInstall creates the executable at paths.exe_path and
// names it in the report's first line. Its last progress is the Done text at 1.0. testing::drain
// gathers the progress, the outcome and the Finished count.
TEST(WorkerJob, RunJobDispatchesInstallModes) {
  testing::TempProfile profile;
  testing::make_dirs(profile.desktop());
  InstallPaths paths = make_install_paths(profile / "Kavro", profile / "data");
  ChannelPair ch = make_channel();
  WorkerJob job;
  job.events = std::move(ch.sender);
  job.paths = paths;
  job.mode = InstallMode::FirstInstall;
  run_job(std::move(job));

  Collected got = testing::drain(ch.receiver);
  ASSERT_EQ(got.finished_count, 1);
  ASSERT_TRUE(got.outcome->ok()) << got.outcome->failure;
  EXPECT_EQ(got.outcome->report.front(), "Программа установлена: " + paths.exe_path);
  EXPECT_EQ(got.progress.back(), (Progress{"Готово", 1.0f}));
  EXPECT_TRUE(testing::path_exists(paths.exe_path));
}

// The receiver is dropped before the job starts, so every send fails, yet run_job still installs
// the program and writes the shortcut onto the desktop.
TEST(WorkerJob, RunJobWithTheWindowGoneStillRuns) {
  testing::TempProfile profile;
  testing::make_dirs(profile.desktop());
  InstallPaths paths = make_install_paths(profile / "Kavro", profile / "data");
  ChannelPair ch = make_channel();
  { Receiver gone = std::move(ch.receiver); }
  WorkerJob job;
  job.events = std::move(ch.sender);
  job.paths = paths;
  job.mode = InstallMode::FirstInstall;
  run_job(std::move(job));
  EXPECT_TRUE(testing::path_exists(paths.exe_path));
  EXPECT_TRUE(testing::path_exists(join_path(profile.desktop(), names::kShortcutFile)));
}

// spawn_worker starts the job and returns a Status. The loop drains whatever is queued and sleeps
// 10 ms on Empty, up to 3000 rounds, until Disconnected shows the worker released its sender. A
// removal yields six events: five progress events and the final Finished.
TEST(WorkerJob, SpawnedWorkerReportsThroughTheChannel) {
  testing::TempProfile profile;
  ChannelPair ch = make_channel();
  WorkerJob job;
  job.events = std::move(ch.sender);
  job.mode = InstallMode::FullRemoval;
  Status spawned = spawn_worker(std::move(job));
  ASSERT_TRUE(spawned.ok()) << spawned.failure();

  // The worker drops its sending end when it ends; wait for that (bounded).
  std::vector<WorkerEvent> events;
  WorkerEvent got;
  RxStatus st = RxStatus::Empty;
  for (int i = 0; i < 3000 && st != RxStatus::Disconnected; ++i) {
    while ((st = ch.receiver.try_receive(got)) == RxStatus::Received) events.push_back(got);
    if (st == RxStatus::Empty) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(st, RxStatus::Disconnected);
  ASSERT_EQ(events.size(), 6u);
  ASSERT_TRUE(std::holds_alternative<FinishedEvent>(events.back()));
  EXPECT_TRUE(std::get<FinishedEvent>(events.back()).outcome.ok());
}

}  // namespace
}  // namespace kavro
