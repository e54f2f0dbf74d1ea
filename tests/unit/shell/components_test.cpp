/*
 * Tests the opener component and the background task runtime. The opener tests check that the
 * component adds no page script, that opener_open_url hands addresses to the headless backend's
 * default handler and passes back its failure, and that a worker thread can call it while the test
 * pumps the backend's loop. The runtime tests spawn tasks with async_runtime::spawn and check that
 * tasks run side by side on worker threads. They also check that a throwing task is reported on
 * standard error, captured through StandardErrorPipe, without stopping later tasks.
 */
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/file/unique_fd.hpp"
#include "shell/async_runtime.hpp"
#include "shell/components/opener.hpp"
#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using namespace std::chrono_literals;

TEST(Opener, IsARegisteredNameWithoutPageScripts) {
  AppBuilder builder;
  builder.add_component(opener_component());
  auto test = testing::build_app(builder);
  testing::build_window(test.app);
  EXPECT_EQ(builder.components().at(0).name, "opener");
  EXPECT_EQ(test.backend->window("main")->spec.init_scripts.size(), 1U);  // the shell's own
}

TEST(Opener, HandsTheAddressToTheDefaultHandlerAndPassesItsError) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  ASSERT_TRUE(opener_open_url(test.app, "mailto:someone@example.test"));
  EXPECT_EQ(test.backend->opened_addresses(),
            std::vector<std::string>{"mailto:someone@example.test"});

  // Until it is cleared, every open through the backend fails with this message.
  test.backend->set_failure(headless::Operation::OpenWithDefaultHandler, "no handler for mailto");
  const auto failed = opener_open_url(test.app, "mailto:other@example.test");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "no handler for mailto");

  test.backend->clear_failure(headless::Operation::OpenWithDefaultHandler);
  // The worker gets a non_owning copy of the handle.
  auto from_worker = std::async(std::launch::async, [app = test.app.non_owning()] {
    return opener_open_url(app, "https://example.test/").has_value();
  });
  // Pumps the backend loop on this thread until the worker's call has returned, so a call that
  // goes through the main thread can finish.
  test.backend->run_until(
      [&] { return from_worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_TRUE(from_worker.get());
  EXPECT_EQ(test.backend->opened_addresses().back(), "https://example.test/");
}

TEST(AsyncRuntime, RunsTasksOnWorkersSideBySide) {
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  std::set<std::thread::id> workers;
  // The first two tasks block until both have arrived, so unless the runtime runs at least two at
  // once, the wait below times out.
  constexpr int kTasks = 12;
  int done = 0;
  for (int i = 0; i < kTasks; ++i) {
    async_runtime::spawn([&, i] {
      std::unique_lock lock(mutex);
      workers.insert(std::this_thread::get_id());
      // The first two wait for each other: both must be running at the same time.
      if (i < 2) {
        ++arrived;
        changed.notify_all();
        changed.wait(lock, [&] { return arrived == 2; });
      }
      ++done;
      changed.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  // Gives up after ten seconds instead of hanging if the tasks never finish.
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return done == kTasks; }));
  // Tasks never run on the spawning thread, and between two and four distinct workers ran them.
  EXPECT_FALSE(workers.contains(std::this_thread::get_id()));
  EXPECT_GE(workers.size(), 2U);
  EXPECT_LE(workers.size(), 4U);
}

// Standard error goes into a pipe while this lives, so that a test can wait for a line on it.
class StandardErrorPipe {
 public:
  StandardErrorPipe() {
    int ends[2];
    // O_CLOEXEC keeps both pipe ends out of any program started with exec.
    if (::pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    // The read end is kept; fd 2 is then pointed at the write end and the original write
    // descriptor closed, leaving standard error as the pipe's only writer.
    read_end_ = file::UniqueFd(ends[0]);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
  }
  StandardErrorPipe(const StandardErrorPipe&) = delete;
  StandardErrorPipe& operator=(const StandardErrorPipe&) = delete;
  // Puts the saved standard error back; replacing fd 2 also drops the pipe's last write end.
  ~StandardErrorPipe() { ::dup2(saved_.get(), STDERR_FILENO); }

  // What arrived until `text` did, or until `patience` ran out.
  std::string read_until(std::string_view text, std::chrono::milliseconds patience) {
    // Polls with the time left and appends each chunk, stopping once text is found, or on timeout,
    // a poll error or end of file. The result may hold more than text, since one chunk can carry
    // later lines.
    const auto give_up = std::chrono::steady_clock::now() + patience;
    std::string received;
    while (received.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          give_up - std::chrono::steady_clock::now());
      pollfd ready{.fd = read_end_.get(), .events = POLLIN, .revents = 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[512];
      const ssize_t got = ::read(read_end_.get(), chunk, sizeof chunk);
      if (got <= 0) break;
      received.append(chunk, static_cast<std::size_t>(got));
    }
    return received;
  }

 private:
  // Set before the constructor body runs, so it holds the original standard error before dup2
  // replaces fd 2.
  file::UniqueFd saved_{::dup(STDERR_FILENO)};
  file::UniqueFd read_end_{-1};
};

// More throwing tasks than there are workers: each is one line on standard error, and the runtime
// and the process go on.
TEST(AsyncRuntime, ATaskThatThrowsIsReportedAndTheRuntimeGoesOn) {
  StandardErrorPipe standard_error;
  for (int i = 0; i < 6; ++i) {
    // In the expected line, the newline inside each message appears as a space, so each report
    // stays on one line.
    async_runtime::spawn([i] { throw std::runtime_error(fmt::format("task {}\nfailed", i)); });
  }
  // A thrown value that is not a std::exception is reported as an exception of unknown type.
  async_runtime::spawn([] { throw 42; });
  std::string lines;
  for (int i = 0; i < 6; ++i) {
    const std::string line = fmt::format("a background task failed: task {} failed\n", i);
    // One read may bring several reports, so the text already collected is searched before waiting
    // again; reports may arrive in any order.
    if (lines.find(line) == std::string::npos) lines += standard_error.read_until(line, 10s);
    EXPECT_NE(lines.find(line), std::string::npos) << lines;
  }
  const std::string unknown = "a background task failed: an exception of an unknown type\n";
  if (lines.find(unknown) == std::string::npos) lines += standard_error.read_until(unknown, 10s);
  EXPECT_NE(lines.find(unknown), std::string::npos) << lines;

  std::promise<std::thread::id> ran;
  // A task spawned after the throwing ones still runs on a worker, so the runtime went on.
  async_runtime::spawn([&] { ran.set_value(std::this_thread::get_id()); });
  auto worker = ran.get_future();
  ASSERT_EQ(worker.wait_for(10s), std::future_status::ready);
  EXPECT_NE(worker.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace brelm::shell
