#include "engine/worker_channel.h"

#include <atomic>
#include <utility>

namespace kavro {
namespace detail {

// One queued event. The node at the consumer's end is a stub whose value has
// already been taken (or never existed).
struct Node {
  std::atomic<Node*> next{nullptr};
  std::optional<WorkerEvent> value;
};

// The queue is a singly linked list: producers append by swapping `back`
// and then linking the previous last node to the new one; the consumer
// follows `front->next`. Nodes still queued when the last end goes away
// are freed with the state.
struct ChannelState {
  ChannelState() : front(new Node), back(front) {}
  ~ChannelState() {
    Node* n = front;
    while (n) {
      Node* next = n->next.load(std::memory_order_relaxed);
      delete n;
      n = next;
    }
  }
  ChannelState(const ChannelState&) = delete;
  ChannelState& operator=(const ChannelState&) = delete;

  Node* front;              // consumer only: the stub
  std::atomic<Node*> back;  // producers: the last node
  std::atomic<bool> receiver_alive{true};
  std::atomic<bool> sender_alive{true};
};

}  // namespace detail

using detail::ChannelState;
using detail::Node;

ChannelPair make_channel() {
  auto state = std::make_shared<ChannelState>();
  ChannelPair pair;
  pair.sender.state_ = state;
  pair.receiver.state_ = std::move(state);
  return pair;
}

// ---- Sender ------------------------------------------------------------------

Sender::Sender(Sender&&) noexcept = default;

Sender& Sender::operator=(Sender&& other) noexcept {
  if (this != &other) {
    if (state_) state_->sender_alive.store(false, std::memory_order_release);
    state_ = std::move(other.state_);
  }
  return *this;
}

Sender::~Sender() {
  if (state_) state_->sender_alive.store(false, std::memory_order_release);
}

bool Sender::send(WorkerEvent event) const {
  if (!state_ || !state_->receiver_alive.load(std::memory_order_acquire)) return false;
  Node* node = new Node;
  node->value.emplace(std::move(event));
  Node* prev = state_->back.exchange(node, std::memory_order_acq_rel);
  prev->next.store(node, std::memory_order_release);
  return true;
}

// ---- Receiver ----------------------------------------------------------------

Receiver::Receiver(Receiver&&) noexcept = default;

Receiver& Receiver::operator=(Receiver&& other) noexcept {
  if (this != &other) {
    if (state_) state_->receiver_alive.store(false, std::memory_order_release);
    state_ = std::move(other.state_);
  }
  return *this;
}

Receiver::~Receiver() {
  if (state_) state_->receiver_alive.store(false, std::memory_order_release);
}

Receiver::Status Receiver::try_receive(WorkerEvent& out) {
  if (!state_) return Status::Disconnected;
  ChannelState& s = *state_;
  Node* next = s.front->next.load(std::memory_order_acquire);
  if (!next) {
    // Every send happens before the sender's end is dropped, so once the
    // drop is seen, a second look finds whatever was still in flight.
    if (s.sender_alive.load(std::memory_order_acquire)) return Status::Empty;
    next = s.front->next.load(std::memory_order_acquire);
    if (!next) return Status::Disconnected;
  }
  out = std::move(*next->value);
  next->value.reset();
  delete s.front;
  s.front = next;
  return Status::Received;
}

}  // namespace kavro
