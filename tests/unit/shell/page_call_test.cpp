/*
 * Exercises the path a call from the page takes through the headless backend: the invoke key and
 * top-frame checks, the capability table, argument sendability, the window commands the shell
 * serves itself, and then the program's command handler and its Responder. The fixture builds the
 * program context with an extra grant for "declined", creates window "main" and loads a production
 * page into it before each test. Calls that name no window, page or key are expected to pass the
 * checks and reach the handler. Each test reads the outcome of invoke: released means dropped with
 * no answer, answered carries ok and a value. The last three tests check Responder alone: at most
 * one answer across moves and threads, and no call when it is dropped unanswered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/async_runtime.hpp"
#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using headless::PageCall;

// An application whose command handler records the calls it gets; by default it answers "done".
class PageCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler records the command, the webview label and, for open_url with JSON arguments,
    // those arguments. Its bool result says whether it took the call; returning false makes the
    // shell answer "not found".
    builder_.on_command([this](Invoke call) {
      seen_.push_back(call.command);
      seen_webviews_.push_back(call.webview.label());
      if (call.command == "open_url" && std::holds_alternative<JsonArgs>(call.args)) {
        seen_args_ = std::get<JsonArgs>(call.args).value();
      }
      if (call.command == "declined") return false;
      if (call.command == "install_update") {
        // Answered later, from a worker, as a long task would.
        async_runtime::spawn([responder = std::make_shared<Responder>(std::move(call.responder))] {
          responder->resolve("installed");
        });
        return true;
      }
      // Every other command is answered before the handler returns.
      call.responder.resolve("done");
      return true;
    });
    // "declined" is granted so that the handler can see and decline it.
    Context context = testing::program_context();
    // The program table grants only the commands of granted_commands; adding "declined" with a
    // LocalOrigin grant for "main" lets that call get past the table, so the test can reach the
    // handler's false result.
    context.permissions.table.allowed.push_back(
        {"declined", {{.origin = LocalOrigin{}, .windows = {"main"}, .webviews = {}}}});
    test_ = testing::build_app(builder_, std::move(context));
    testing::build_window(test_->app);
    // The page is loaded after the window exists and before any test makes a call.
    test_->backend->load_page("main", testing::parse("https://app.brelm.test/inbox"));
  }

  headless::HeadlessBackend& backend() { return *test_->backend; }

  AppBuilder builder_;
  // Optional so that the app can be built in SetUp, after the builder has its handler.
  std::optional<testing::TestApp> test_;
  std::vector<std::string> seen_;
  std::vector<std::string> seen_webviews_;
  // Stays null unless an open_url call with JSON arguments has been seen.
  nlohmann::json seen_args_;
};

// The webview label and the arguments reach the handler unchanged, and the synchronous answer
// comes back as ok with "done".
TEST_F(PageCallTest, AnAllowedCallReachesTheHandlerWithItsArgumentsAndWebView) {
  auto outcome = backend().invoke(
      {.command = "open_url", .args = JsonArgs(nlohmann::json{{"url", "mailto:a@b.test"}})});
  ASSERT_TRUE(outcome.answered());
  EXPECT_TRUE(outcome.answer()->ok);
  EXPECT_EQ(outcome.answer()->value, "done");
  EXPECT_EQ(seen_, std::vector<std::string>{"open_url"});
  EXPECT_EQ(seen_webviews_, std::vector<std::string>{"main"});
  EXPECT_EQ(seen_args_, (nlohmann::json{{"url", "mailto:a@b.test"}}));
}

TEST_F(PageCallTest, ACallWithoutTheRightKeyIsNeverAnswered) {
  const std::string right = backend().window("main")->spec.invoke_key;
  std::string off_by_one = right;
  // Changes only the last character, between '0' and '1', so the length stays the same and the key
  // differs in one place; for example, a key ending in 'a' ends in '0'.
  off_by_one.back() = off_by_one.back() == '0' ? '1' : '0';
  // The candidates are an empty key, a one-digit key, the one-character change, the key one
  // character short and the key one character long; each must be released unanswered.
  for (const std::string& key : {std::string(), std::string("0"), off_by_one,
                                 right.substr(0, right.size() - 1), right + "0"}) {
    auto outcome = backend().invoke({.command = "set_badge", .key = key});
    EXPECT_TRUE(outcome.released()) << key;
    EXPECT_FALSE(outcome.answered()) << key;
  }
  // A bad key stops the call before the handler, so nothing is recorded.
  EXPECT_TRUE(seen_.empty());
}

TEST_F(PageCallTest, ACallFromASubFrameIsNeverAnswered) {
  // A call from a sub-frame is dropped in the same way as one with a bad key, even for a granted
  // command.
  auto outcome = backend().invoke({.command = "set_badge", .from_top_frame = false});
  EXPECT_TRUE(outcome.released());
  EXPECT_FALSE(outcome.answered());
  EXPECT_TRUE(seen_.empty());
}

TEST_F(PageCallTest, ARefusedCallIsRejectedWithTheNameAsSentBeforeTheHandler) {
  // Each row breaks one condition: an origin that is not in the table, a capital letter, a
  // trailing space, another plugin prefix, a data: page, and window "other", which has no grant.
  const struct {
    const char* command;
    const char* page;
    const char* window;
  } cases[] = {{"set_menu", "https://accounts.example.org/signin", "main"},
               {"Set_Menu", "https://app.brelm.test/", "main"},
               {"set_menu ", "https://app.brelm.test/", "main"},
               {"plugin:opener|open_url", "https://app.brelm.test/", "main"},
               {"set_menu", "data:text/html,offline", "main"},
               {"set_menu", "https://app.brelm.test/", "other"}};
  // Every window's bridge holds the same key; the window "other" stands for one that has it.
  const std::string key = backend().window("main")->spec.invoke_key;
  for (const auto& refused : cases) {
    auto outcome = backend().invoke(
        {.command = refused.command, .window = refused.window, .page = refused.page, .key = key});
    ASSERT_TRUE(outcome.answered()) << refused.command;
    EXPECT_FALSE(outcome.answer()->ok);
    // The message quotes the command exactly as sent, so the trailing space of "set_menu " appears
    // in it.
    EXPECT_EQ(outcome.answer()->value,
              std::string("Command ") + refused.command + " not allowed by ACL");
  }
  EXPECT_TRUE(seen_.empty());
}

// The order of checks is shown here. A bad key still releases the call, an ungranted command gets
// the ACL error rather than the argument error, and a granted command gets the "invalid args"
// error without running.
TEST_F(PageCallTest, ArgumentsThatCouldNotBeSentAreRefusedAfterTheKeyAndTheTable) {
  const std::string reason = "a function cannot be turned into JSON";
  auto keyless = backend().invoke({.command = "open_url", .key = "", .unsendable = reason});
  EXPECT_TRUE(keyless.released());
  EXPECT_FALSE(keyless.answered());

  // format_disk is not in the table, so the table refusal comes before the arguments are looked
  // at.
  auto refused = backend().invoke({.command = "format_disk", .unsendable = reason});
  ASSERT_TRUE(refused.answered());
  EXPECT_EQ(refused.answer()->value, "Command format_disk not allowed by ACL");

  for (const char* command : {"open_url", "plugin:window|start_dragging"}) {
    auto outcome = backend().invoke({.command = command, .unsendable = reason});
    ASSERT_TRUE(outcome.answered()) << command;
    EXPECT_FALSE(outcome.answer()->ok);
    EXPECT_EQ(outcome.answer()->value,
              std::string("invalid args for command `") + command + "`: " + reason);
  }
  EXPECT_TRUE(seen_.empty());
  // start_dragging was refused for its arguments, so no drag was counted.
  EXPECT_EQ(backend().window("main")->drags, 0);
}

TEST_F(PageCallTest, TheShellServesItsWindowCommandsItself) {
  // The two plugin:window commands are served by the shell, not by the program's handler (seen_
  // stays empty). A drag is answered ok with JSON null and counted on the window.
  auto drag = backend().invoke({.command = "plugin:window|start_dragging"});
  ASSERT_TRUE(drag.answered());
  EXPECT_TRUE(drag.answer()->ok);
  EXPECT_EQ(drag.answer()->value, nullptr);
  EXPECT_EQ(backend().window("main")->drags, 1);

  // The maximize toggle is checked through the window's geometry, which must now be maximized.
  auto maximize = backend().invoke({.command = "plugin:window|internal_toggle_maximize"});
  ASSERT_TRUE(maximize.answered());
  EXPECT_TRUE(maximize.answer()->ok);
  EXPECT_TRUE(backend().window("main")->geometry.maximized);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(PageCallTest, ACallTheHandlerDeclinesIsRejectedAsNotFound) {
  // The call passes the table because of the grant added in SetUp. The handler sees it and returns
  // false, and the shell turns that into a rejection.
  auto outcome = backend().invoke({.command = "declined"});
  ASSERT_TRUE(outcome.answered());
  EXPECT_FALSE(outcome.answer()->ok);
  EXPECT_EQ(outcome.answer()->value, "Command declined not found");
  EXPECT_EQ(seen_, std::vector<std::string>{"declined"});
}

TEST_F(PageCallTest, AnAnswerFromAWorkerReachesThePage) {
  auto outcome = backend().invoke({.command = "install_update"});
  // wait blocks until the worker resolves; an empty result would mean the call was released.
  const auto answer = outcome.wait();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->value, "installed");
}

// With no on_command handler, a granted command is answered "not found". The page is given in the
// call because no page was loaded into this window.
TEST(PageCall, WithoutAHandlerEveryAllowedCallIsNotFound) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  testing::build_window(test.app);
  auto outcome = test.backend->invoke({.command = "quit_app", .page = "https://app.brelm.test/"});
  ASSERT_TRUE(outcome.answered());
  EXPECT_EQ(outcome.answer()->value, "Command quit_app not found");
}

TEST(Responder, AnswersAtMostOnce) {
  int answers = 0;
  bool last_ok = false;
  Responder responder([&](bool ok, const nlohmann::json&) {
    ++answers;
    last_ok = ok;
  });
  // Only the first resolve counts; the reject and the second resolve after it are ignored, so
  // last_ok stays true.
  responder.resolve(1);
  responder.reject("late");
  responder.resolve(2);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(last_ok);

  // The moved-to Responder keeps the answered state, so resolving it does not call the callback
  // again.
  Responder moved = std::move(responder);
  moved.resolve(3);
  EXPECT_EQ(answers, 1);
}

TEST(Responder, AnswersOnceWhenThreadsRace) {
  std::atomic<int> answers = 0;
  auto responder = std::make_shared<Responder>([&](bool, const nlohmann::json&) { ++answers; });
  std::vector<std::thread> threads;
  // Eight threads: the even ones resolve and the odd ones reject, and exactly one callback may run
  // whichever thread wins.
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([responder, i] {
      if (i % 2 == 0) {
        responder->resolve(i);
      } else {
        responder->reject("no");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answers, 1);
}

TEST(Responder, DroppedUnansweredReleasesTheAnswerWithoutCallingIt) {
  bool called = false;
  auto guard = std::make_shared<int>(0);
  {
    Responder responder([&called, guard](bool, const nlohmann::json&) { called = true; });
    // The guard's use count tracks the callback's captures: 2 while the Responder holds the
    // lambda, and 1 once it is destroyed. Dropping it therefore releases the callback without
    // calling it.
    EXPECT_EQ(guard.use_count(), 2);
  }
  EXPECT_FALSE(called);
  EXPECT_EQ(guard.use_count(), 1);
}

}  // namespace
}  // namespace brelm::shell
