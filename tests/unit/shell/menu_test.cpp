/*
 * Tests the menu API. accelerator_parse turns shortcut text into an Accelerator, and
 * standard_title names predefined items. App::set_menu installs a MenuBar through the headless
 * backend, whose clicks and shortcut presses reach listeners registered with on_menu_event. The
 * AppMenu fixture builds a fresh application for each test, and bar_with makes a one-submenu bar
 * whose item id varies so tests can tell bars apart.
 */
#include "shell/menu.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using namespace std::chrono_literals;

TEST(AcceleratorParse, ReadsModifiersAndOneKey) {
  struct Case {
    const char* text;
    Accelerator parsed;
  };
  // Letter keys are stored uppercase, and modifier names must match exactly but may repeat and
  // come in any order. "Plus" in any case names the + key.
  const Case cases[] = {
      {"CmdOrCtrl+Q", {.cmd_or_ctrl = true, .key = 'Q'}},
      {"CmdOrCtrl+q", {.cmd_or_ctrl = true, .key = 'Q'}},
      {"Shift+Alt+Ctrl+Cmd+7", {.cmd = true, .alt = true, .ctrl = true, .shift = true, .key = '7'}},
      {"Ctrl+Ctrl+[", {.ctrl = true, .key = '['}},
      {"CmdOrCtrl+pLuS", {.cmd_or_ctrl = true, .key = '+'}},
      {"Plus", {.key = '+'}},
      {"=", {.key = '='}},
      {"Alt+,", {.alt = true, .key = ','}},
      {"Shift+-", {.shift = true, .key = '-'}},
      {"Cmd+]", {.cmd = true, .key = ']'}},
  };
  for (const Case& c : cases) {
    const auto parsed = accelerator_parse(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, c.parsed) << c.text;
  }
}

TEST(AcceleratorParse, RefusesWhatItCannotMap) {
  // Refused: a missing key, a key before a modifier, modifier names in another case or unknown,
  // named or function keys, some punctuation, a non-ASCII key and a stray space.
  for (const char* text : {"", "+", "CmdOrCtrl+", "Ctrl++", "cmdorctrl+Q", "CTRL+Q", "Super+Q",
                           "CmdOrCtrl+F1", "CmdOrCtrl+Enter", "CmdOrCtrl+.", "CmdOrCtrl+/",
                           "CmdOrCtrl+;", "CmdOrCtrl+é", "Ctrl+ Q", "Q+Ctrl"}) {
    const auto parsed = accelerator_parse(text);
    EXPECT_FALSE(parsed) << '"' << text << '"';
    if (!parsed) {
      // Every refusal carries a non-empty message.
      EXPECT_FALSE(parsed.error().message.empty());
    }
  }
}

TEST(StandardTitles, NameTheApplicationWhereTheItemActsOnIt) {
  // Items that act on the application get its name in the title; the others have fixed titles.
  EXPECT_EQ(standard_title(PredefinedItem::About, "Brelm"), "About Brelm");
  EXPECT_EQ(standard_title(PredefinedItem::Hide, "Brelm"), "Hide Brelm");
  EXPECT_EQ(standard_title(PredefinedItem::HideOthers, "Brelm"), "Hide Others");
  EXPECT_EQ(standard_title(PredefinedItem::Maximize, "Brelm"), "Zoom");
  EXPECT_EQ(standard_title(PredefinedItem::Fullscreen, "Brelm"), "Toggle Full Screen");
  EXPECT_EQ(standard_title(PredefinedItem::BringAllToFront, "Brelm"), "Bring All to Front");
}

MenuBar bar_with(std::string id, std::optional<Accelerator> accelerator = std::nullopt) {
  // The Hide item has no title, so the backend is given the standard one, while the Copy title is
  // kept with its spaces.
  return MenuBar{
      .menus = {Submenu{
          .title = "File",
          .items = {MenuItem{.id = id, .title = "Item " + id, .accelerator = accelerator},
                    MenuSeparator{},
                    PredefinedMenuItem{
                        .item = PredefinedItem::Hide, .title = std::nullopt, .about = std::nullopt},
                    PredefinedMenuItem{.item = PredefinedItem::Copy,
                                       .title = " Copy it ",
                                       .about = std::nullopt}}}},
      .window_menu = std::nullopt,
      .help_menu = 0};
}

class AppMenu : public ::testing::Test {
 protected:
  // test_ is optional so that it can stay empty until SetUp builds it from builder_.
  void SetUp() override { test_ = testing::build_app(builder_); }

  headless::HeadlessBackend& backend() { return *test_->backend; }
  const App& app() const { return test_->app; }

  AppBuilder builder_;
  std::optional<testing::TestApp> test_;
};

TEST_F(AppMenu, SetMenuGivesBackTheBarItReplaces) {
  const auto first = app().set_menu(bar_with("one"));
  ASSERT_TRUE(first);
  // The returned optional is empty, since no bar was installed before.
  EXPECT_EQ(*first, std::nullopt) << "nothing was installed before";
  const auto second = app().set_menu(bar_with("two"));
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, bar_with("one")) << "as the program gave it, standard titles not filled in";
}

TEST_F(AppMenu, BackendsReceivePredefinedItemsWithTheirTitles) {
  ASSERT_TRUE(app().set_menu(bar_with("one")));
  ASSERT_TRUE(backend().menu_bar());
  const auto& items = backend().menu_bar()->menus.at(0).items;
  // The backend sees the filled-in standard title, although set_menu gives back the bar without
  // it.
  EXPECT_EQ(std::get<PredefinedMenuItem>(items.at(2)).title, "Hide Brelm");
  EXPECT_EQ(std::get<PredefinedMenuItem>(items.at(3)).title, " Copy it ") << "kept as given";
  EXPECT_EQ(backend().menu_bar()->help_menu, 0U);
}

TEST_F(AppMenu, AFailedInstallKeepsTheBarThatWasThere) {
  ASSERT_TRUE(app().set_menu(bar_with("one")));
  backend().set_failure(headless::Operation::SetMenu, "the menu bar cannot be made");
  const auto refused = app().set_menu(bar_with("two"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the menu bar cannot be made");
  // The old bar still answers clicks, and the refused one never arrived.
  EXPECT_TRUE(backend().click_menu_item("one"));
  EXPECT_FALSE(backend().click_menu_item("two"));

  backend().clear_failure(headless::Operation::SetMenu);
  const auto replaced = app().set_menu(bar_with("three"));
  ASSERT_TRUE(replaced);
  // The refused bar never counted as installed, so the next replacement gives back "one".
  EXPECT_EQ(*replaced, bar_with("one"));
}

TEST_F(AppMenu, ListenersHearPlainItemsInRegistrationOrder) {
  std::vector<std::string> heard;
  app().on_menu_event(
      [&](const App&, const MenuEvent& event) { heard.push_back("a:" + event.id); });
  app().on_menu_event(
      [&](const App&, const MenuEvent& event) { heard.push_back("b:" + event.id); });
  const auto keys = accelerator_parse("CmdOrCtrl+K");
  ASSERT_TRUE(keys);
  ASSERT_TRUE(app().set_menu(bar_with("open", *keys)));

  EXPECT_TRUE(backend().click_menu_item("open"));
  // The accelerator reaches the same listeners, in the same order, as a click.
  EXPECT_TRUE(backend().press_shortcut(*keys));
  EXPECT_FALSE(backend().click_menu_item("Open")) << "ids are compared case-sensitively";
  // A shortcut bound to no item reaches no listener and returns false.
  EXPECT_FALSE(backend().press_shortcut(*accelerator_parse("CmdOrCtrl+J")));
  EXPECT_EQ(heard, (std::vector<std::string>{"a:open", "b:open", "a:open", "b:open"}));
}

TEST_F(AppMenu, AListenerMayReplaceTheBarWhileItHearsAPick) {
  std::vector<std::string> heard;
  app().on_menu_event([&](const App& app, const MenuEvent& event) {
    heard.push_back(event.id);
    if (event.id == "one") {
      // Replacing the bar from inside a listener succeeds, and the new bar's item is clickable
      // straight after.
      EXPECT_TRUE(app.set_menu(bar_with("two")));
    }
  });
  ASSERT_TRUE(app().set_menu(bar_with("one")));
  EXPECT_TRUE(backend().click_menu_item("one"));
  EXPECT_TRUE(backend().click_menu_item("two"));
  EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
}

TEST_F(AppMenu, FromAWorkerSetMenuWaitsForTheMainThread) {
  auto installed = std::async(std::launch::async, [app = app().non_owning()] {
    return app.set_menu(bar_with("late")).has_value();
  });
  // set_menu on the worker waits for the main thread, so the backend loop is pumped here until the
  // worker's call returns.
  backend().run_until([&] { return installed.wait_for(0s) == std::future_status::ready; });
  EXPECT_TRUE(installed.get());
  EXPECT_TRUE(backend().click_menu_item("late"));
}

}  // namespace
}  // namespace brelm::shell
