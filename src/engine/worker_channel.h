// The one link from the worker thread to the window: an unbounded
// first-in-first-out channel of WorkerEvents.
//
// One Sender (owned by the worker), one Receiver (owned by the window).
// Sending never blocks; receiving never waits. No lock is taken: the queue
// is a linked list of nodes published with atomic pointers. Dropping the
// Receiver ends the channel (later sends fail); dropping the Sender makes
// the Receiver report Disconnected once the queue is empty.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kavro {

struct JobOutcome {
  enum class Kind { Success, Failure };
  Kind kind = Kind::Success;
  std::vector<std::string> report;  // Success: report lines in order
  std::string failure;              // Failure: the failure text

  static JobOutcome success(std::vector<std::string> report) {
    return {Kind::Success, std::move(report), {}};
  }
  static JobOutcome fail(std::string text) { return {Kind::Failure, {}, std::move(text)}; }
  bool ok() const { return kind == Kind::Success; }
};

struct ProgressEvent {
  std::string text;
  float fraction = 0.0f;
};
struct FinishedEvent {
  JobOutcome outcome;
};
using WorkerEvent = std::variant<ProgressEvent, FinishedEvent>;

namespace detail {
struct ChannelState;
}
struct ChannelPair;

class Sender {
 public:
  Sender() = default;
  Sender(Sender&&) noexcept;
  Sender& operator=(Sender&&) noexcept;
  ~Sender();
  // Queues the event; false (and the event is dropped) when the receiving
  // end is gone. Never blocks.
  bool send(WorkerEvent event) const;

 private:
  friend struct ChannelPair;
  friend ChannelPair make_channel();
  std::shared_ptr<detail::ChannelState> state_;
};

class Receiver {
 public:
  enum class Status { Received, Empty, Disconnected };
  Receiver() = default;
  Receiver(Receiver&&) noexcept;
  Receiver& operator=(Receiver&&) noexcept;
  ~Receiver();
  // Takes the oldest queued event without waiting.
  Status try_receive(WorkerEvent& out);

 private:
  friend ChannelPair make_channel();
  std::shared_ptr<detail::ChannelState> state_;
};

struct ChannelPair {
  Sender sender;
  Receiver receiver;
};
ChannelPair make_channel();

}  // namespace kavro
