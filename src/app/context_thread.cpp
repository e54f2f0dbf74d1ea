/*
 * Builds the application context on a thread of its own with an enlarged stack and blocks until
 * that thread ends. The job record carries the assets in and the finished context out, so the two
 * threads share nothing once the join returns.
 */
#include "src/app/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <utility>

#include "src/process/fatal.hpp"

namespace brelm {

namespace {

// Lives on the caller's stack; the thread fills `context`, and the caller reads it only after
// pthread_join has returned.
struct ContextJob {
  shell::EmbeddedAssets assets;
  std::optional<config::AppContext> context;
};

void* context_thread_entry(void* raw_job) {
  auto& job = *static_cast<ContextJob*>(raw_job);
  pthread_setname_np(pthread_self(), "gen-context");
  job.context = config::context_thread_body(std::move(job.assets));
  return nullptr;
}

// Owns a pthread attribute object so that it is destroyed when build_context_on_thread returns.
class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attributes_); }
  ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
};

}  // namespace

config::AppContext build_context_on_thread(shell::EmbeddedAssets assets) {
  ContextJob job{.assets = std::move(assets), .context = std::nullopt};
  ThreadAttributes attributes;
  // A failed stack-size call skips pthread_create, and its error code reaches the same stop
  // message.
  int error = pthread_attr_setstacksize(attributes.get(), CONTEXT_THREAD_STACK_BYTES);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, attributes.get(), context_thread_entry, &job);
  if (error != 0) stop_at_once("unable to create thread with 8MiB stack", std::strerror(error));
  pthread_join(thread, nullptr);
  // Valid because the join waited for context_thread_entry, which assigns `context` before
  // returning.
  return *std::move(job.context);
}

}  // namespace brelm
