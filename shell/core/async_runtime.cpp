#include "shell/async_runtime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace brelm::shell::async_runtime {

namespace {

class ThreadPool {
 public:
  explicit ThreadPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }

  void push(std::function<void()> task) {
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

 private:
  [[noreturn]] void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      run_guarded(task);
    }
  }

  // A task that throws must not end the program: the exception would leave the worker thread and
  // terminate the process. It is reported on one line, as side jobs report their failures.
  static void run_guarded(const std::function<void()>& task) noexcept {
    try {
      task();
    } catch (const std::exception& error) {
      report(error.what());
    } catch (...) {
      report("an exception of an unknown type");
    }
  }

  static void report(const char* what) noexcept {
    try {
      std::string line = fmt::format("a background task failed: {}", what);
      std::ranges::replace_if(
          line, [](char c) { return c == '\n' || c == '\r'; }, ' ');
      line += '\n';
      std::fputs(line.c_str(), stderr);
    } catch (...) {
      std::fputs("a background task failed\n", stderr);
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
};

ThreadPool& pool() {
  // Never destroyed: a task (a download, say) may still run when the process ends, and joining it
  // would hold up the exit. The process's end takes the threads.
  static ThreadPool* const instance =
      new ThreadPool(std::clamp(std::thread::hardware_concurrency(), 2U, 4U));
  return *instance;
}

}  // namespace

void spawn(std::function<void()> task) {
  pool().push(std::move(task));
}

}  // namespace brelm::shell::async_runtime
