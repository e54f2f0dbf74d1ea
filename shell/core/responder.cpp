#include <mutex>
#include <utility>

#include "shell/invoke.hpp"

namespace brelm::shell {

struct Responder::State {
  std::mutex mutex;
  Answer answer;  // empty once used
};

Responder::Responder(Answer answer) : state_(std::make_shared<State>()) {
  state_->answer = std::move(answer);
}

Responder::Responder(Responder&&) noexcept = default;
Responder& Responder::operator=(Responder&&) noexcept = default;
Responder::~Responder() = default;

void Responder::resolve(nlohmann::json value) {
  answer(true, std::move(value));
}

void Responder::reject(std::string message) {
  answer(false, nlohmann::json(std::move(message)));
}

void Responder::answer(bool ok, nlohmann::json value) {
  if (!state_) return;
  Answer answer;
  {
    const std::lock_guard lock(state_->mutex);
    answer = std::exchange(state_->answer, nullptr);
  }
  // Called outside the lock: the backend's answer may take its time to post.
  if (answer) answer(ok, std::move(value));
}

}  // namespace brelm::shell
