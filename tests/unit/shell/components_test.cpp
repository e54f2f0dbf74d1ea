#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "shell/async_runtime.hpp"
#include "shell/components/opener.hpp"
#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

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

  test.backend->set_failure(headless::Operation::OpenWithDefaultHandler, "no handler for mailto");
  const auto failed = opener_open_url(test.app, "mailto:other@example.test");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "no handler for mailto");

  test.backend->clear_failure(headless::Operation::OpenWithDefaultHandler);
  auto from_worker = std::async(std::launch::async, [app = test.app.non_owning()] {
    return opener_open_url(app, "https://example.test/").has_value();
  });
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
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return done == kTasks; }));
  EXPECT_FALSE(workers.contains(std::this_thread::get_id()));
  EXPECT_GE(workers.size(), 2U);
  EXPECT_LE(workers.size(), 4U);
}

}  // namespace
}  // namespace brelm::shell
