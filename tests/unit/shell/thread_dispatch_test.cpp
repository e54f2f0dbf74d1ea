/*
 * Checks how the shell routes window work between threads on the headless backend. On the main
 * thread, calls such as hide act at once. From a worker, commands are posted to a queue and report
 * success as soon as they are posted, while queries block until the main thread runs the queue and
 * answers. Tests serve the queue with run_pending, run_until or wait_for_posted. One test checks
 * that a worker still waiting gets an error when the app and its backend are destroyed before
 * answering.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using namespace std::chrono_literals;

class ThreadDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with the program context and window "main".
    test_ = testing::build_app(builder_);
    window_ = testing::build_window(test_->app);
  }

  headless::HeadlessBackend& backend() { return *test_->backend; }

  // Runs `work` on a worker while this (the main) thread serves what it posts.
  template <class F>
  auto on_worker(F work) {
    // run_until keeps serving posted work on this thread until the future is ready. Calling
    // result.get() straight away would block the main thread while the worker waits for it to
    // answer a query.
    auto result = std::async(std::launch::async, std::move(work));
    backend().run_until([&] { return result.wait_for(0s) == std::future_status::ready; });
    return result.get();
  }

  AppBuilder builder_;
  std::optional<testing::TestApp> test_;
  // Optional so the last test can destroy the window before the app.
  std::optional<Window> window_;
};

TEST_F(ThreadDispatchTest, OnTheMainThreadWorkRunsAtOnce) {
  ASSERT_TRUE(window_->hide());
  EXPECT_FALSE(backend().window("main")->geometry.visible);
  // The hide ran directly, so nothing was queued.
  EXPECT_EQ(backend().run_pending(), 0U);
}

TEST_F(ThreadDispatchTest, FromAWorkerWorkIsPostedAndAnswersSuccessOncePosted) {
  auto posted = std::async(std::launch::async, [window = *window_] {
    const bool hidden = window.hide().has_value();
    const bool navigated =
        window.webview().navigate(testing::parse("https://app.brelm.test/next")).has_value();
    // A Window with an unknown label still reports success from a worker, because success only
    // means the work was posted.
    const bool missing = Window(window.app(), "missing").show().has_value();
    return hidden && navigated && missing;
  });
  EXPECT_TRUE(posted.get());
  // Nothing has happened yet: the main thread has not run the queue.
  EXPECT_TRUE(backend().window("main")->geometry.visible);
  EXPECT_TRUE(backend().window("main")->navigations.empty());

  // Three items are run: the hide, the navigation and the show for "missing".
  EXPECT_EQ(backend().run_pending(), 3U);
  EXPECT_FALSE(backend().window("main")->geometry.visible);
  ASSERT_EQ(backend().window("main")->navigations.size(), 1U);
  EXPECT_EQ(backend().window("main")->address.href(), "https://app.brelm.test/next");
}

TEST_F(ThreadDispatchTest, QueriesFromAWorkerWaitForTheMainThreadsAnswer) {
  backend().load_page("main", testing::parse("https://app.brelm.test/inbox?tab=2"));
  ASSERT_TRUE(backend().set_fullscreen("main", true));

  // The worker gets a non-owning handle, and each of its queries is answered by the main thread
  // inside on_worker.
  const auto answers = on_worker([app = test_->app.non_owning()] {
    const auto window = app.window("main");
    const auto missing = app.window("missing");
    return std::tuple(window.has_value(), missing.has_value(), window->is_fullscreen(),
                      window->is_visible(), window->webview().url());
  });
  const auto& [found, found_missing, fullscreen, visible, address] = answers;
  EXPECT_TRUE(found);
  EXPECT_FALSE(found_missing);
  // The queries return expected-like results, so each is checked before it is dereferenced.
  ASSERT_TRUE(fullscreen);
  EXPECT_TRUE(*fullscreen);
  ASSERT_TRUE(visible);
  EXPECT_TRUE(*visible);
  ASSERT_TRUE(address);
  EXPECT_EQ(address->href(), "https://app.brelm.test/inbox?tab=2");
}

TEST_F(ThreadDispatchTest, AQueryOfAMissingWindowAnswersTheBackendsError) {
  // The backend's error text is passed back to the worker unchanged.
  const auto answer =
      on_worker([app = test_->app.non_owning()] { return Window(app, "gone").is_visible(); });
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "no window labelled `gone`");
}

TEST_F(ThreadDispatchTest, AWaitingWorkerIsToldWhenTheApplicationEndsUnanswered) {
  auto asked = std::async(std::launch::async, [window = Window(test_->app.non_owning(), "main")] {
    return window.is_visible();
  });
  // Waits until the worker's query is in the queue, so it is still pending when the owners are
  // destroyed.
  ASSERT_TRUE(backend().wait_for_posted());
  // The owners go, and with them the backend and its queue.
  window_.reset();
  // Destroying the app destroys the backend and its queue, and the waiting query then gets an
  // error instead of blocking.
  test_.reset();
  const auto answer = asked.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "the main thread ended before it answered");
}

TEST_F(ThreadDispatchTest, RunOnMainRunsAtOnceOnTheMainThreadAndPostsFromOthers) {
  int ran = 0;
  // On the main thread the work runs inline, so ran is 1 before any queue is served.
  test_->app.run_on_main([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  std::async(std::launch::async, [&, app = test_->app.non_owning()] {
    EXPECT_FALSE(app.is_main_thread());
    app.run_on_main([&] { ++ran; });
  }).get();
  // From the worker the work was only posted, so it runs when run_pending serves the queue.
  EXPECT_EQ(ran, 1);
  backend().run_pending();
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(test_->app.is_main_thread());
}

}  // namespace
}  // namespace brelm::shell
