#pragma once

#include <future>
#include <memory>
#include <utility>

#include "shell/core/core.hpp"

namespace brelm::shell::detail {

// The answer slot of a question posted to the main thread. When the posted work is dropped without
// running (the loop ended and the backend went away), the asker gets an error instead of waiting
// for ever.
template <class T>
class PendingAnswer {
 public:
  PendingAnswer() = default;
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() {
    if (!answered_) promise_.set_value(fail("the main thread ended before it answered"));
  }

  std::future<Result<T>> future() { return promise_.get_future(); }
  void answer(Result<T> result) {
    promise_.set_value(std::move(result));
    answered_ = true;
  }

 private:
  std::promise<Result<T>> promise_;
  bool answered_ = false;
};

template <class T>
std::future<Result<T>> Core::post_question(std::function<Result<T>(Backend&)> question) {
  auto pending = std::make_shared<PendingAnswer<T>>();
  std::future<Result<T>> answer = pending->future();
  backend_->post_to_main([weak = weak_from_this(), pending, question = std::move(question)] {
    if (auto core = weak.lock()) pending->answer(question(core->backend()));
  });
  return answer;
}

template <class T>
Result<T> ask_main(const App& app, std::function<Result<T>(Backend&)> question) {
  std::future<Result<T>> answer;
  {
    auto core = app.core();
    if (!core) return fail(std::string(kApplicationEnded));
    if (core->backend().is_main_thread()) return question(core->backend());
    answer = core->post_question<T>(std::move(question));
  }
  return answer.get();
}

}  // namespace brelm::shell::detail
