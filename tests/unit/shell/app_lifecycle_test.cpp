/*
 * Drives the application lifecycle through a headless backend: AppBuilder collects components and
 * a setup step, testing::build_app builds an App, and run_until_exit runs the loop while a
 * callback logs each RunEvent. Components record their hooks into a shared log, so the tests can
 * check the order of build hooks, setup, window hooks, run events and exit hooks. Further tests
 * cover window events, restarts asked for from a worker thread, death on a failed setup, handles
 * that outlive the application, and the data and config folders.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

// Captures name by value and log by reference, so log must outlive every App built with this
// component; the window hook also logs the window's label.
Component recording_component(std::string name, std::vector<std::string>& log) {
  return Component{.name = name,
                   .on_build = [name, &log](const App&) -> Result<void> {
                     log.push_back("build " + name);
                     return {};
                   },
                   .on_window_created =
                       [name, &log](const Window& window) {
                         log.push_back("window " + name + " " + window.label());
                       },
                   .on_exit = [name, &log](const App&) { log.push_back("exit " + name); },
                   .on_window_event = nullptr};
}

// Names each RunEvent alternative for the logs, and an exit request carries its code, e.g. "exit
// requested 3". Any alternative not matched earlier falls through to "exit".
std::string event_name(const RunEvent& event) {
  return std::visit(
      [](const auto& value) -> std::string {
        using Event = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Event, RunReady>) return "ready";
        if constexpr (std::is_same_v<Event, RunReopen>) return "reopen";
        if constexpr (std::is_same_v<Event, RunOpened>) return "opened";
        if constexpr (std::is_same_v<Event, RunExitRequested>) {
          return "exit requested " + std::to_string(value.code);
        }
        return "exit";
      },
      event);
}

TEST(AppBuilder, BuildsComponentsInRegistrationOrderAndARepeatedNameReplacesTheEarlierOne) {
  std::vector<std::string> log;
  AppBuilder builder;
  // Re-adding "opener" drops the first entry and appends the new one, giving updater,
  // window-state, opener; the build hooks then run in that order.
  builder.add_component(recording_component("updater", log))
      .add_component(recording_component("opener", log))
      .add_component(recording_component("window-state", log))
      .add_component(recording_component("opener", log));
  std::vector<std::string> names;
  for (const Component& component : builder.components()) names.push_back(component.name);
  EXPECT_EQ(names, (std::vector<std::string>{"updater", "window-state", "opener"}));

  auto test = testing::build_app(builder);
  EXPECT_EQ(log, (std::vector<std::string>{"build updater", "build window-state", "build opener"}));
}

TEST(AppBuilder, AFailingComponentFailsTheBuildWithItsName) {
  AppBuilder builder;
  builder.add_component(
      Component{.name = "broken",
                .on_build = [](const App&) -> Result<void> { return fail("no disk"); },
                .on_window_created = nullptr,
                .on_exit = nullptr,
                .on_window_event = nullptr});
  // The build stops at the failing hook, and its message is prefixed with the component's name.
  auto app =
      builder.build(testing::program_context(), std::make_unique<headless::HeadlessBackend>());
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().message, "broken: no disk");
}

TEST(RunLoop, RunsSetupOnceThenReportsReadyAndEndsWithTheExitSteps) {
  std::vector<std::string> log;
  AppBuilder builder;
  builder.add_component(recording_component("first", log))
      .add_component(recording_component("second", log));
  builder.setup([&](const App& app) -> Result<void> {
    log.push_back("setup");
    EXPECT_TRUE(app.is_main_thread());
    testing::build_window(app);
    // On the main thread work runs at once, but the exit goes through the loop.
    app.exit(3);
    app.run_on_main([&] { log.push_back("at once"); });
    return {};
  });
  auto test = testing::build_app(builder);
  const int code = run_until_exit(
      test.app, [&](const App&, const RunEvent& event) { log.push_back(event_name(event)); });
  EXPECT_EQ(code, 3);
  // Build hooks run in registration order, then setup. Next comes one window hook per component
  // for the "main" window built in setup, then the work run at once. The log ends with ready, the
  // exit request with code 3, the exit hooks in registration order, and the final exit event.
  EXPECT_EQ(log,
            (std::vector<std::string>{"build first", "build second", "setup", "window first main",
                                      "window second main", "at once", "ready", "exit requested 3",
                                      "exit first", "exit second", "exit"}));
  // The backend also records that it was asked to exit.
  EXPECT_TRUE(test.backend->exit_requested());
}

TEST(RunLoop, CreatesTheConfiguredWindowsBeforeSetup) {
  Context context = testing::program_context();
  WindowConfig automatic;
  automatic.label = "auto";
  WindowConfig manual;
  manual.label = "main";
  manual.create = false;
  // A window whose create flag is left at its default is built before setup runs; "main" has
  // create set to false, so setup finds no window under that label.
  context.config.windows = {automatic, manual};
  std::vector<std::string> seen_in_setup;
  AppBuilder builder;
  builder.setup([&](const App& app) -> Result<void> {
    // An empty string marks a label for which no window was found.
    seen_in_setup = {app.window("auto") ? "auto" : "", app.window("main") ? "main" : ""};
    app.exit(0);
    return {};
  });
  auto test = testing::build_app(builder, std::move(context));
  EXPECT_EQ(run_until_exit(test.app, nullptr), 0);
  EXPECT_EQ(seen_in_setup, (std::vector<std::string>{"auto", ""}));
}

TEST(RunLoop, ForwardsRunAndWindowEventsToTheProgram) {
  std::vector<std::string> log;
  AppBuilder builder;
  // A close request arrives as a pointer, so calling prevent acts on the request the backend then
  // checks; the main window is hidden instead of closed.
  builder.on_window_event([&](const Window& window, const WindowEvent& event) {
    if (auto* request = std::get_if<CloseRequest*>(&event)) {
      log.push_back("close " + window.label());
      (*request)->prevent();
      (void)window.hide();
    }
    if (std::holds_alternative<WindowDestroyed>(event))
      log.push_back("destroyed " + window.label());
  });
  auto test = testing::build_app(builder);
  testing::build_window(test.app);
  testing::build_window(test.app, "other");
  // No run loop runs here: the backend is told its loop is ready, and events are raised on it
  // directly.
  test.backend->signal_loop_ready();

  EXPECT_TRUE(test.backend->request_close("main").prevented());
  EXPECT_FALSE(test.backend->window("main")->geometry.visible);
  // Closing "other" is not prevented, so its destruction is what gets logged.
  ASSERT_TRUE(test.backend->close_window("other"));
  EXPECT_EQ(log, (std::vector<std::string>{"close main", "destroyed other"}));
}

// A run in which a worker asks for a restart and waits for it, as the install does, and ends the
// program itself (code 5) when the restart fails; the relaunch fails with `failure` when given.
struct RestartRun {
  // The value run_until_exit returned.
  int code = 0;
  // What restart returned on the worker thread.
  Result<void> restarted;
  std::vector<std::string> log;
  // How many relaunches the backend performed.
  int relaunches = 0;
};

RestartRun run_a_restart(const std::optional<std::string>& failure) {
  RestartRun run;
  std::future<Result<void>> restarted;
  AppBuilder builder;
  builder.add_component(recording_component("keeper", run.log));
  builder.setup([&](const App& app) -> Result<void> {
    // The worker holds its own copy of the App handle and runs off the main thread, where a
    // restart may be asked for. If the restart fails, the worker ends the program itself with code
    // 5.
    restarted = std::async(std::launch::async, [app] {
      auto outcome = app.restart();
      if (!outcome) app.exit(5);
      return outcome;
    });
    return {};
  });
  auto test = testing::build_app(builder);
  // With a failure set, the backend's relaunch fails with that message, which restart passes back.
  if (failure) test.backend->set_failure(headless::Operation::Relaunch, *failure);
  run.code = run_until_exit(
      test.app, [&](const App&, const RunEvent& event) { run.log.push_back(event_name(event)); });
  // Waited for only after the loop has ended; the future is assigned inside setup.
  run.restarted = restarted.get();
  run.relaunches = test.backend->relaunches();
  return run;
}

TEST(RunLoop, ARestartRunsTheExitStepsStartsTheProgramAgainAndThenEnds) {
  const RestartRun run = run_a_restart(std::nullopt);
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(run.restarted);
  EXPECT_EQ(run.relaunches, 1);
  // The restart runs the exit hooks before its own exit request, relaunches once, and the loop
  // returns 0.
  EXPECT_EQ(run.log, (std::vector<std::string>{"build keeper", "ready", "exit keeper",
                                               "exit requested 2147483647", "exit"}));
}

TEST(RunLoop, AProgramThatCannotStartAgainLeavesThisOneRunning) {
  const RestartRun run = run_a_restart("no program at that path");
  EXPECT_EQ(run.code, 5);
  ASSERT_FALSE(run.restarted);
  // The relaunch error reaches the worker unchanged.
  EXPECT_EQ(run.restarted.error().message, "no program at that path");
  // The exit steps run again when the program ends after all.
  EXPECT_EQ(run.log, (std::vector<std::string>{"build keeper", "ready", "exit keeper",
                                               "exit requested 5", "exit keeper", "exit"}));
}

TEST(RunLoop, TheMainThreadCannotWaitForARestart) {
  Result<void> restarted;
  AppBuilder builder;
  builder.setup([&](const App& app) -> Result<void> {
    restarted = app.restart();
    app.exit(0);
    return {};
  });
  auto test = testing::build_app(builder);
  run_until_exit(test.app, nullptr);
  // The restart is refused and no relaunch is attempted; setup still ends the loop with code 0.
  ASSERT_FALSE(restarted);
  EXPECT_EQ(restarted.error().message,
            "a restart waits for the new program, so the main thread cannot ask for it");
  EXPECT_EQ(test.backend->relaunches(), 0);
}

TEST(RunLoopDeathTest, AFailedSetupStopsTheProgramWithItsMessage) {
  // The threadsafe style runs the statement in a freshly executed child process, which gtest
  // advises when the process has other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The expected text is matched as a regular expression against the child's standard error.
  EXPECT_DEATH(
      {
        AppBuilder builder;
        builder.setup(
            [](const App&) -> Result<void> { return fail("the menu bar cannot be built"); });
        auto test = testing::build_app(builder);
        run_until_exit(test.app, nullptr);
      },
      "Failed to setup app: the menu bar cannot be built");
}

TEST(Handles, HandlesGivenToCallbacksDoNotKeepTheApplicationAlive) {
  std::optional<App> kept;
  {
    AppBuilder builder;
    builder.setup([&](const App& app) -> Result<void> {
      // kept copies the handle out of setup, so it outlives the TestApp built below.
      kept = app;
      // A hook that keeps a handle, as the program's navigation filter does: the window keeps the
      // hook, yet the application still ends with its owner.
      auto window = WindowBuilder::from_config(app, WindowConfig{});
      window->on_navigation([app](const url::Url&) { return app.is_main_thread(); });
      return window->build().has_value() ? Result<void>{} : fail("no window");
    });
    auto test = testing::build_app(builder);
    test.backend->signal_loop_ready();
    ASSERT_TRUE(kept);
    // While the TestApp lives, the handle reaches the application core.
    EXPECT_TRUE(kept->core());
  }
  ASSERT_TRUE(kept);
  // Once the TestApp is gone, the core is gone too, even though copies of the handle remain in
  // kept and in the window's navigation hook.
  EXPECT_FALSE(kept->core());
  // The context stays readable through the handle after the application has ended.
  EXPECT_EQ(kept->context().config.identifier, "app.brelm.test");
  EXPECT_FALSE(kept->window("main"));
  const auto shown = Window(*kept, "main").show();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message, "the application has ended");
  bool ran = false;
  // Handing work to an ended application fails at once, and the work never runs.
  const auto handed = kept->run_on_main([&] { ran = true; });
  ASSERT_FALSE(handed);
  EXPECT_EQ(handed.error().message, "the application has ended");
  EXPECT_FALSE(ran);
}

TEST(Handles, DataAndConfigFoldersJoinTheHomesWithTheBundleIdentifier) {
  AppBuilder builder;
  auto test =
      testing::build_app(builder, testing::program_context(),
                         {.data_home = "/home/u/.local/share", .config_home = "/home/u/.config"});
  // Each folder is its home joined with config.identifier, which the test context sets to
  // app.brelm.test.
  EXPECT_EQ(test.app.data_dir().value(), "/home/u/.local/share/app.brelm.test");
  EXPECT_EQ(test.app.config_dir().value(), "/home/u/.config/app.brelm.test");

  auto no_home = testing::build_app(builder);
  // Without homes given to build_app, data_dir returns an error.
  EXPECT_FALSE(no_home.app.data_dir());

  Context climbing = testing::program_context();
  // An identifier containing ".." is refused rather than joined, so no folder outside the home is
  // named.
  climbing.config.identifier = "../elsewhere";
  auto bad =
      testing::build_app(builder, std::move(climbing), {.data_home = "/d", .config_home = "/c"});
  ASSERT_FALSE(bad.app.config_dir());
  EXPECT_EQ(bad.app.config_dir().error().message, "the bundle identifier cannot name a folder");
}

}  // namespace
}  // namespace brelm::shell
