/*
 * Connects a test's CallOutcome to the answer function handed to the shell, through one shared
 * CallState guarded by a mutex. The function holds a shared ReleaseOnDrop guard: its first answer
 * is stored and later ones are ignored. When the shell's last copy of the function dies, the guard
 * marks the call released. Each change notifies the condition variable, so wait returns as soon as
 * an answer arrives or the call is released.
 */
#include "shell/headless/page_call.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace brelm::shell::headless {

namespace detail {

struct CallState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<PageAnswer> answer;
  bool released = false;
};

namespace {

// Lives inside the answer function: the shell destroys its last copy once it answered the call or
// dropped it.
class ReleaseOnDrop {
 public:
  explicit ReleaseOnDrop(std::shared_ptr<CallState> state) : state_(std::move(state)) {}
  ReleaseOnDrop(const ReleaseOnDrop&) = delete;
  ReleaseOnDrop& operator=(const ReleaseOnDrop&) = delete;
  // Released is set only here, so it means no copy of the answer function is left.
  ~ReleaseOnDrop() {
    {
      const std::lock_guard lock(state_->mutex);
      state_->released = true;
    }
    state_->changed.notify_all();
  }

  void record(bool ok, nlohmann::json value) {
    {
      const std::lock_guard lock(state_->mutex);
      // The first answer wins; a later resolve or reject cannot overwrite it.
      if (!state_->answer) state_->answer = PageAnswer{.ok = ok, .value = std::move(value)};
    }
    state_->changed.notify_all();
  }

 private:
  std::shared_ptr<CallState> state_;
};

}  // namespace

}  // namespace detail

CallOutcome::CallOutcome() : state_(std::make_shared<detail::CallState>()) {}

Responder::Answer CallOutcome::answer_function() const {
  // The guard sits in a shared_ptr, so copies of the function share it and release happens only
  // when every copy is gone.
  return [guard = std::make_shared<detail::ReleaseOnDrop>(state_)](bool ok, nlohmann::json value) {
    guard->record(ok, std::move(value));
  };
}

bool CallOutcome::answered() const {
  const std::lock_guard lock(state_->mutex);
  return state_->answer.has_value();
}

bool CallOutcome::released() const {
  const std::lock_guard lock(state_->mutex);
  return state_->released;
}

std::optional<PageAnswer> CallOutcome::answer() const {
  const std::lock_guard lock(state_->mutex);
  return state_->answer;
}

// The wait ends on release, on an answer, or at the timeout. The stored answer, possibly none, is
// returned in every case.
std::optional<PageAnswer> CallOutcome::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, timeout,
                           [this] { return state_->released || state_->answer.has_value(); });
  return state_->answer;
}

}  // namespace brelm::shell::headless
