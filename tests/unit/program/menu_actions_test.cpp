/*
 * Drives menu actions against a headless shell window and checks what each leaves behind: scripts
 * evaluated in the page, zoom factors requested, prints, posted exit requests and the stored last
 * page. `MenuActionsTest` gives most tests a hidden `main` window on the home origin. `quit_at`
 * passes its own clock to `request_quit`, so the five-second repeat rule is tested without
 * waiting. The pure helpers `milliseconds_since_epoch`, `zoom_after` and `reload_target` are
 * tested with no window at all.
 */
#include "src/menu/menu_actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "no_new_threads.hpp"
#include "program_fixture.hpp"
#include "program_test_support.hpp"
#include "src/menu/quit_action.hpp"
#include "src/menu/zoom_action.hpp"
#include "src/navigation/offline_screen.hpp"

namespace brelm {
namespace {

url::Url address(const char* text) {
  return *url::Url::parse(text);
}

// The two visible effects of one quit request, compared together so a single `EXPECT_EQ` checks
// both.
struct QuitOutcome {
  bool asked = false;  // QUIT_SCRIPT went to the page
  bool exited = false;
  friend bool operator==(const QuitOutcome&, const QuitOutcome&) = default;
};
constexpr QuitOutcome kAsks{.asked = true, .exited = false};
constexpr QuitOutcome kQuits{.asked = false, .exited = true};

// The `main` window, hidden and on a home page, built without setup: no start-up probe posts work
// to the main thread, so what a quit posts is all that is queued.
class MenuActionsTest : public ProgramTest {
 protected:
  // The window starts hidden and unfocused, so a test can see a quit or a forwarded action show
  // and focus it.
  void SetUp() override {
    ProgramTest::SetUp();
    use_test_home();
    shell::WindowConfig config{.label = "main", .url = address("https://app.example.com/inbox")};
    config.visible = false;
    config.focus = false;
    auto builder = shell::WindowBuilder::from_config(app(), config);
    ASSERT_TRUE(builder && builder->build());
  }

  const shell::headless::WindowRecord& main_window() { return *backend().window("main"); }
  // Counts only exact copies of `QUIT_SCRIPT`, so history and forwarded scripts are never taken
  // for a quit question.
  std::size_t quit_scripts() {
    return std::ranges::count(main_window().evaluated_scripts, std::string(QUIT_SCRIPT()));
  }

  // `asked` is true when this call added a `QUIT_SCRIPT` evaluation. `exited` is true when running
  // the pending queue ran anything.
  QuitOutcome quit_at(std::uint64_t now_ms) {
    const std::size_t asked_before = quit_scripts();
    request_quit(app(), now_ms);
    // An exit request is the one thing posted: it goes through the loop.
    const bool exited = backend().run_pending() > 0;
    return {.asked = quit_scripts() > asked_before, .exited = exited};
  }
};

// The first `quit_at` only records `start`. Traced: +5,000 is exactly 5,000 ms later and asks;
// +9,999 is 4,999 ms after it and quits; +14,999 is 5,000 ms after +9,999 and asks; +10,000 lies
// before the previous request and quits. The time of that last request is stored even though it
// quit.
TEST_F(MenuActionsTest, QuitAsksThePageUnlessItIsRepeatedWithinFiveSeconds) {
  // Far in the past, and first written here: every step below is timed from it alone.
  constexpr std::uint64_t start = 1'000'000'000;
  quit_at(start);
  EXPECT_EQ(quit_at(start + 5'000), kAsks) << "5,000 ms after the previous one";
  EXPECT_TRUE(main_window().geometry.visible && main_window().focused) << "shown to be asked";
  EXPECT_EQ(quit_at(start + 9'999), kQuits) << "4,999 ms after the previous one";
  EXPECT_EQ(quit_at(start + 14'999), kAsks) << "each request counts from the one before";
  EXPECT_EQ(quit_at(start + 10'000), kQuits) << "a clock gone back";
  EXPECT_EQ(LAST_QUIT_MS.load(), start + 10'000);
}

// Steps are 10,000 ms apart, so the repeat rule never decides here; only the page and whether the
// question can be sent do.
TEST_F(MenuActionsTest, QuitOffTheHomeOriginOrOnTheOfflineScreenQuitsAtOnce) {
  constexpr std::uint64_t start = 2'000'000'000;
  quit_at(start);
  backend().load_page("main", address("https://other.example/inbox"));
  EXPECT_EQ(quit_at(start + 10'000), kQuits);
  backend().load_page("main", address(offline_page_address("https://app.example.com/").c_str()));
  EXPECT_EQ(quit_at(start + 20'000), kQuits);
  backend().load_page("main", address("https://app.example.com:443/inbox"));
  EXPECT_EQ(quit_at(start + 30'000), kAsks);
  backend().set_failure(shell::headless::Operation::Eval, "the page is gone");
  EXPECT_EQ(quit_at(start + 40'000), kQuits) << "the question cannot be handed over";
}

// The last page is written on quit even though the page is only asked, using the `restorable_page`
// rules.
TEST_F(MenuActionsTest, QuitRemembersThePageEvenWhenThePageIsAsked) {
  backend().load_page("main", address("https://app.example.com/projects/42?tab=files"));
  handle_menu_action(app(), "quit");
  EXPECT_EQ(read_last_page(), "/projects/42?tab=files");
}

// Plain `ProgramTest` builds no window, so the quit posts an exit straight away.
TEST_F(ProgramTest, QuitWithoutTheMainWindowQuitsAtOnce) {
  handle_menu_action(app(), "quit");
  EXPECT_GT(backend().run_pending(), 0U);
  EXPECT_TRUE(backend().exit_requested());
}

// Nanoseconds below a whole millisecond are dropped, so 12 s and 345,678,901 ns give 12,345. A
// time before the epoch gives 0.
TEST(MillisecondsSinceEpoch, CountsWholeMillisecondsAndNothingBeforeTheEpoch) {
  EXPECT_EQ(milliseconds_since_epoch({.tv_sec = 1'700'000'000, .tv_nsec = 999'999}),
            1'700'000'000'000U);
  EXPECT_EQ(milliseconds_since_epoch({.tv_sec = 12, .tv_nsec = 345'678'901}), 12'345U);
  EXPECT_EQ(milliseconds_since_epoch({.tv_sec = -5, .tv_nsec = 0}), 0U);
}

// Every action sends a factor, even an unchanged one. Six steps in from 1.0 reach 2.0 and send it
// twice, six steps out reach 0.5 likewise, and actual size always sends 1.0.
TEST_F(MenuActionsTest, ZoomStepsThroughTheLevelsAndSendsEveryStepToTheWebView) {
  const auto steps = [&](const char* id, int times) {
    for (int i = 0; i < times; ++i) handle_menu_action(app(), id);
  };
  steps("actual_size", 1);
  steps("zoom_in", 6);
  steps("actual_size", 1);
  steps("zoom_out", 6);
  steps("actual_size", 2);
  EXPECT_EQ(main_window().zoom_requests,
            (std::vector<double>{1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.0, 1.0, 0.9, 0.8, 0.75, 0.67,
                                 0.5, 0.5, 1.0, 1.0}));
}

// Traced: 1.0005 and 0.9995 count as 1.0, so `In` gives 1.1 and `Out` gives 0.9. 0.671 counts as
// 0.67, so `Out` gives 0.5. Below the lowest level, `In` gives 0.5 and `Out` leaves 0.3; above the
// highest, `In` leaves 2.5.
TEST(ZoomAfter, TakesTheNextLevelBeyondTheTolerance) {
  struct Case {
    ZoomStep step;
    double current;
    double next;
  };
  // A factor within the tolerance of a level counts as that level, in either direction.
  const Case cases[] = {
      {ZoomStep::In, 1.0005, 1.1}, {ZoomStep::In, 0.9995, 1.1},  {ZoomStep::In, 0.3, 0.5},
      {ZoomStep::In, 2.5, 2.5},    {ZoomStep::Out, 0.9995, 0.9}, {ZoomStep::Out, 1.0005, 0.9},
      {ZoomStep::Out, 0.671, 0.5}, {ZoomStep::Out, 0.3, 0.3},    {ZoomStep::ActualSize, 1.75, 1.0}};
  for (const Case& c : cases) EXPECT_EQ(zoom_after(c.step, c.current), c.next) << c.current;
}

TEST_F(MenuActionsTest, OtherIdsReachThePageOnlyWhenValidAndNotBuiltIn) {
  const auto scripts_after = [&](const std::string& id) {
    const std::size_t before = main_window().evaluated_scripts.size();
    handle_menu_action(app(), id);
    const auto& all = main_window().evaluated_scripts;
    // Keeps only the scripts this call added, by skipping the count seen before it.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  };
  // An unknown id made of letters, digits and `. / : _ -` goes to the page's menu function,
  // guarded so that a page without it does nothing.
  EXPECT_EQ(scripts_after("say.hello/1:a_b-c"),
            std::vector<std::string>{"typeof window.__brelmDesktopMenu === 'function' && "
                                     "window.__brelmDesktopMenu(\"say.hello/1:a_b-c\")"});
  EXPECT_TRUE(main_window().geometry.visible && main_window().focused);
  // Built-in ids match case-sensitively.
  EXPECT_EQ(scripts_after("Quit"), std::vector<std::string>{MENU_FORWARD_SCRIPT("Quit")})
      << "not the built-in quit";
  // Ids with a space, a non-ASCII letter, 121 characters or no characters are dropped, and so is
  // `check_updates`.
  for (const std::string& ignored :
       {std::string("a b"), std::string("caf\u00e9"), std::string(121, 'x'), std::string(),
        std::string("check_updates")}) {
    EXPECT_TRUE(scripts_after(ignored).empty()) << ignored;
  }
  EXPECT_EQ(scripts_after("back"), std::vector<std::string>{"history.back()"});
  EXPECT_EQ(scripts_after("forward"), std::vector<std::string>{"history.forward()"});
}

// A print that succeeds counts one, and a failing one writes its reason to standard error.
TEST_F(MenuActionsTest, PrintReportsAFailureOnStandardError) {
  handle_menu_action(app(), "print");
  EXPECT_EQ(main_window().prints, 1);
  backend().set_failure(shell::headless::Operation::Print, "no printer");
  ::testing::internal::CaptureStderr();
  handle_menu_action(app(), "print");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Print could not open: no printer\n");
}

// In a process of its own, which gives up starting threads for good.
using MenuActionsDeathTest = MenuActionsTest;

// Under `NoNewThreads` the reload cannot start loading and reports the address and the error. A
// later `zoom_in` still sends its one factor, and the process reaches its own exit with code 0.
TEST_F(MenuActionsDeathTest, AReloadWithoutAThreadSaysSoAndTheProgramGoesOn) {
  // The threadsafe style runs the statement in a newly started process, so blocking threads there
  // leaves this process alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          const NoNewThreads no_new_threads;
          std::cerr << no_new_threads.state() << std::endl;
          handle_menu_action(app(), "reload");
          handle_menu_action(app(), "zoom_in");
        }
        std::cerr << "zoom steps: " << main_window().zoom_requests.size() << std::endl;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "no thread can start\n"
      "could not start loading https://app.example.com/inbox: .+\n"
      "zoom steps: 1\n");
}

// An address on the home origin is reloaded as it is. Another origin, the offline screen, or an
// address that cannot be read loads the home page instead, with `reload` false.
TEST(ReloadTarget, ReloadsAHomePageAndOtherwiseLoadsHome) {
  const url::Url home_address = address("https://app.example.com/");
  const auto target = [&](const shell::Result<url::Url>& current) {
    const ReloadTarget made = reload_target(current, home_address);
    return std::pair(made.address.href(), made.reload);
  };
  EXPECT_EQ(target(address("https://app.example.com/inbox?tab=2")),
            std::pair(std::string("https://app.example.com/inbox?tab=2"), true));
  EXPECT_EQ(target(address("https://other.example/inbox")),
            std::pair(std::string("https://app.example.com/"), false));
  EXPECT_EQ(target(address(offline_page_address("https://app.example.com/inbox").c_str())),
            std::pair(std::string("https://app.example.com/"), false));
  EXPECT_EQ(target(shell::fail("the page cannot be read")),
            std::pair(std::string("https://app.example.com/"), false));
}

}  // namespace
}  // namespace brelm
