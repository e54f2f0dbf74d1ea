/*
 * Tests WindowBuilder against the headless backend: the order of init scripts, the invoke key
 * shared by all windows, the program's webview hooks and the defaults without them, label checks,
 * and building from a worker. The backend records what each window was given in its spec. Tests
 * drive the hooks as a webview would, through ask_navigation, ask_new_window, ask_download and
 * load_page.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using testing::parse;

TEST(WindowBuilder, PutsTheShellsScriptFirstAndTheProgramsAfterInOrder) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  WindowConfig config;
  // A default WindowConfig gives the window the label "main", under which the backend stores it.
  auto window_builder = WindowBuilder::from_config(test.app, config);
  ASSERT_TRUE(window_builder);
  // add_init_script returns the builder so calls chain, and scripts keep the order they were added
  // in.
  window_builder->add_init_script("first();").add_init_script("second();");
  ASSERT_TRUE(window_builder->build());

  const auto& scripts = test.backend->window("main")->spec.init_scripts;
  // The shell's own script comes first, followed by the two added here.
  ASSERT_EQ(scripts.size(), 3U);
  // The drag-region support: a press and a double click on marked elements.
  EXPECT_NE(scripts[0].find("data-brelm-drag-region"), std::string::npos);
  EXPECT_NE(scripts[0].find("'plugin:window|start_dragging'"), std::string::npos);
  EXPECT_NE(scripts[0].find("'plugin:window|internal_toggle_maximize'"), std::string::npos);
  EXPECT_NE(scripts[0].find("__brelmBridge"), std::string::npos);
  EXPECT_EQ(scripts[1], "first();");
  EXPECT_EQ(scripts[2], "second();");
}

TEST(WindowBuilder, GivesEveryWindowTheSameRandomHexKey) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  testing::build_window(test.app, "main");
  testing::build_window(test.app, "other");
  const std::string& key = test.backend->window("main")->spec.invoke_key;
  // The key is 64 lowercase hexadecimal characters.
  EXPECT_EQ(key.size(), 64U);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Both windows of one app get the same key.
  EXPECT_EQ(test.backend->window("other")->spec.invoke_key, key);
  // Not a fixed or degenerate value.
  EXPECT_NE(key, std::string(64, '0'));
}

TEST(WindowBuilder, HandsTheProgramsHooksToTheWebView) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  std::vector<std::string> log;
  WindowConfig config;
  auto window_builder = WindowBuilder::from_config(test.app, config);
  ASSERT_TRUE(window_builder);
  window_builder
      ->on_navigation([&](const url::Url& address) {
        log.push_back("navigate " + address.href());
        return address.host_text() == "app.brelm.test";
      })
      .on_new_window([&](const url::Url&) { return NewWindowResponse::Allow; })
      .on_download([&](const WebView& webview, DownloadEvent&) {
        log.push_back("download in " + webview.label());
        // Returning false refuses the download, so ask_download reports false.
        return false;
      })
      .on_page_load([&](const WebView& webview, const PageLoadEvent& event) {
        // One load_page runs the hook twice, once for Started and once for Finished.
        log.push_back(
            std::string(event.phase == PageLoadPhase::Started ? "started " : "finished ") +
            webview.label() + " " + event.url.href());
      });
  ASSERT_TRUE(window_builder->build());

  auto& backend = *test.backend;
  EXPECT_TRUE(backend.ask_navigation("main", parse("https://app.brelm.test/a")));
  EXPECT_FALSE(backend.ask_navigation("main", parse("https://elsewhere.test/")));
  EXPECT_EQ(backend.ask_new_window("main", parse("https://elsewhere.test/")),
            NewWindowResponse::Allow);
  std::filesystem::path destination = "/tmp/file";
  DownloadEvent download =
      DownloadRequested{.url = parse("https://app.brelm.test/f"), .destination = &destination};
  EXPECT_FALSE(backend.ask_download("main", download));
  backend.load_page("main", parse("https://app.brelm.test/b"));
  // The entries appear in the order the hooks were asked.
  EXPECT_EQ(log, (std::vector<std::string>{"navigate https://app.brelm.test/a",
                                           "navigate https://elsewhere.test/", "download in main",
                                           "started main https://app.brelm.test/b",
                                           "finished main https://app.brelm.test/b"}));
}

// Without hooks, navigation is allowed, new windows are denied and downloads are allowed.
TEST(WindowBuilder, WithoutHooksAllowsNavigationAndDownloadsAndRefusesNewWindows) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  testing::build_window(test.app);
  auto& backend = *test.backend;
  EXPECT_TRUE(backend.ask_navigation("main", parse("https://elsewhere.test/")));
  EXPECT_EQ(backend.ask_new_window("main", parse("https://elsewhere.test/")),
            NewWindowResponse::Deny);
  DownloadEvent finished = DownloadFinished{
      .url = parse("https://app.brelm.test/f"), .path = std::nullopt, .success = true};
  EXPECT_TRUE(backend.ask_download("main", finished));
  // Loading a page with no page-load hook is expected to go through without a hook.
  backend.load_page("main", parse("https://app.brelm.test/"));
}

TEST(WindowBuilder, RefusesAnEmptyLabelAndADuplicateWindow) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  WindowConfig unnamed;
  unnamed.label = "";
  // An empty label is refused by from_config itself.
  EXPECT_FALSE(WindowBuilder::from_config(test.app, unnamed));

  testing::build_window(test.app);
  // A duplicate label passes from_config and is refused only at build, with an error naming the
  // label.
  auto again = WindowBuilder::from_config(test.app, WindowConfig{});
  ASSERT_TRUE(again);
  const auto built = again->build();
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "a window labelled `main` already exists");
}

TEST(WindowBuilder, BuildsFromAWorkerThroughTheMainThread) {
  AppBuilder builder;
  auto test = testing::build_app(builder);
  // Both from_config and build run on the worker. The build is carried out by the main thread when
  // run_until serves the queue, and the window then exists in the backend.
  auto built = std::async(std::launch::async, [app = test.app.non_owning()] {
    auto window_builder = WindowBuilder::from_config(app, WindowConfig{});
    return window_builder && window_builder->build().has_value();
  });
  test.backend->run_until(
      [&] { return built.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_TRUE(built.get());
  EXPECT_NE(test.backend->window("main"), nullptr);
}

}  // namespace
}  // namespace brelm::shell
