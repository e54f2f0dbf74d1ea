/*
 * Checks the menu bar: the default bar that setup installs, shortcuts reaching menu-event
 * listeners, setup dying when the bar cannot be set, and `build_menu_bar`, which turns `MenuGroup`
 * lists into the shell's `MenuBar`. `outline` from the fixture renders each menu as one line of
 * labels, and `plain_items` lists the id-carrying items so their shortcuts can be compared.
 */
#include "src/menu/menu_bar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.hpp"
#include "src/menu/default_menu_bar.hpp"

namespace brelm {
namespace {

// Plain items by id, with their shortcuts as accelerator_parse reads them.
std::vector<std::pair<std::string, std::optional<shell::Accelerator>>> plain_items(
    const shell::MenuBar& bar) {
  // Collects only `shell::MenuItem` entries, skipping separators and predefined items, and fails
  // the test if any of them is disabled.
  std::vector<std::pair<std::string, std::optional<shell::Accelerator>>> found;
  for (const auto& menu : bar.menus) {
    for (const auto& entry : menu.items) {
      if (const auto* item = std::get_if<shell::MenuItem>(&entry)) {
        EXPECT_TRUE(item->enabled) << item->id;
        found.emplace_back(item->id, item->accelerator);
      }
    }
  }
  return found;
}

shell::Accelerator keys(const char* text) {
  // A shortcut that does not parse fails the test and gives an empty `Accelerator`, so the
  // comparison that uses it fails too instead of reading an empty optional.
  const auto parsed = shell::accelerator_parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(shell::Accelerator{});
}

TEST_F(MenuTest, SetupInstallsTheDefaultBar) {
  // In the outline, a bracketed entry is a predefined item and a dash is a separator.
  EXPECT_EQ(outline(installed_bar()),
            (std::vector<std::string>{
                "Brelm: [About Brelm], -, [Services], -, [Hide Brelm], [Hide Others], [Show All], "
                "-, Quit Brelm",
                "Edit: [Undo], [Redo], -, [Cut], [Copy], [Paste], [Select All]",
                "View: Back, Forward, Reload, -, Actual Size, Zoom In, Zoom Out, -, "
                "[Toggle Full Screen]",
                "Window: [Minimize], [Zoom], -, [Bring All to Front]", "Help: "}));
  // The role indexes point at Window and Help.
  EXPECT_EQ(installed_bar().window_menu, 3U);
  EXPECT_EQ(installed_bar().help_menu, 4U) << "an empty Help menu still holds the role";
  using Item = std::pair<std::string, std::optional<shell::Accelerator>>;
  EXPECT_EQ(plain_items(installed_bar()), (std::vector<Item>{{"quit", keys("CmdOrCtrl+Q")},
                                                             {"back", keys("CmdOrCtrl+[")},
                                                             {"forward", keys("CmdOrCtrl+]")},
                                                             {"reload", keys("CmdOrCtrl+R")},
                                                             {"actual_size", keys("CmdOrCtrl+0")},
                                                             {"zoom_in", keys("CmdOrCtrl+=")},
                                                             {"zoom_out", keys("CmdOrCtrl+-")}}));
  const auto& about = std::get<shell::PredefinedMenuItem>(installed_bar().menus[0].items[0]);
  EXPECT_EQ(about.about, (shell::AboutData{.name = "Brelm", .version = "0.3.0", .copyright = {}}));
}

TEST_F(MenuTest, DefaultShortcutsReachTheMenuEventListeners) {
  std::vector<std::string> picked;
  app().on_menu_event(
      [&](const shell::App&, const shell::MenuEvent& event) { picked.push_back(event.id); });
  // Each press reports whether a shortcut matched, and the ids arrive in press order.
  for (const char* shortcut : {"CmdOrCtrl+Q", "CmdOrCtrl+[", "CmdOrCtrl+0"}) {
    EXPECT_TRUE(backend().press_shortcut(keys(shortcut))) << shortcut;
  }
  EXPECT_EQ(picked, (std::vector<std::string>{"quit", "back", "actual_size"}));
}

TEST_F(ProgramTest, SetupFailsWhenTheDefaultBarCannotBeInstalled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  backend().set_failure(shell::headless::Operation::SetMenu, "no menu bar here");
  // A failed `SetMenu` ends the process with the setup message, hence a death test run in a new
  // process.
  EXPECT_DEATH(start(), "Failed to setup app: no menu bar here");
}

TEST(DefaultMenuBar, NamesTheApplication) {
  // The given name becomes the first group's label and follows Quit in that group's last item.
  const auto groups = DEFAULT_MENU_BAR("Other App");
  ASSERT_EQ(groups.size(), 5U);
  EXPECT_EQ(groups[0].label, "Other App");
  EXPECT_EQ(std::get<Entry::Item>(groups[0].items.back().value).label, "Quit Other App");
}

// Labels keep their spaces. Roles match case-sensitively, so `Window` holds nothing, and the last
// group with a role holds it: D at 3 and E at 4. `Alt+q` parses as `Alt+Q`, while `CmdOrCtrl+F1`
// does not parse and is dropped but its item stays. A predefined item keeps its own label, only
// About gets the about data, and no groups give an empty `MenuBar`.
TEST(BuildMenuBar, TurnsGroupsIntoTheShellsBarAsTheyAre) {
  const auto item = [](const std::string& id, std::optional<std::string> accel) {
    return Entry{Entry::Item{.id = id, .label = " " + id + " ", .accel = std::move(accel)}};
  };
  const std::vector<MenuGroup> groups = {
      MenuGroup{.label = "A", .role = "window", .items = {}},
      MenuGroup{.label = "B",
                .role = "help",
                .items = {item("f1", "CmdOrCtrl+F1"), item("q", "Alt+q"), item("none", {}),
                          Entry{Entry::Native{.role = NativeRole::CloseWindow, .label = "Shut"}},
                          Entry{Entry::Native{.role = NativeRole::About, .label = {}}}}},
      MenuGroup{.label = "C", .role = "Window", .items = {}},
      MenuGroup{.label = "D", .role = "window", .items = {}},
      MenuGroup{.label = "E", .role = "help", .items = {}},
  };
  const shell::AboutData about{.name = "N", .version = "1.2.3-beta+7", .copyright = "(c) N"};
  const shell::MenuBar bar = build_menu_bar(groups, about);
  EXPECT_EQ(outline(bar), (std::vector<std::string>{"A: ", "B:  f1 ,  q ,  none , [Shut], []",
                                                    "C: ", "D: ", "E: "}))
      << "predefined items without a label get the shell's standard title when installed";
  EXPECT_EQ(bar.window_menu, 3U) << "the last window group holds the role";
  EXPECT_EQ(bar.help_menu, 4U);
  using Item = std::pair<std::string, std::optional<shell::Accelerator>>;
  EXPECT_EQ(plain_items(bar),
            (std::vector<Item>{{"f1", std::nullopt}, {"q", keys("Alt+Q")}, {"none", std::nullopt}}))
      << "a shortcut that does not parse is left out; the item stays";
  const auto& close = std::get<shell::PredefinedMenuItem>(bar.menus[1].items[3]);
  EXPECT_EQ(close.item, shell::PredefinedItem::CloseWindow);
  EXPECT_EQ(close.about, std::nullopt);
  const auto& about_item = std::get<shell::PredefinedMenuItem>(bar.menus[1].items[4]);
  EXPECT_EQ(about_item.item, shell::PredefinedItem::About);
  EXPECT_EQ(about_item.about, about);
  EXPECT_EQ(build_menu_bar(std::vector<MenuGroup>{}, about), shell::MenuBar{});
}

TEST(BuildMenuBar, MapsEveryNativeRoleToItsPredefinedItem) {
  std::vector<Entry> natives;
  for (std::size_t i = 0; i < NATIVE_ROLE_NAMES.size(); ++i) {
    // Builds one native entry for each index of `NATIVE_ROLE_NAMES`, which treats that table and
    // `NativeRole` as having the same length and order.
    natives.push_back(Entry{Entry::Native{.role = static_cast<NativeRole>(i), .label = {}}});
  }
  const shell::MenuBar bar = build_menu_bar(
      std::vector<MenuGroup>{MenuGroup{.label = "All", .role = {}, .items = natives}}, {});
  std::vector<std::string> titles;
  for (const auto& entry : bar.menus.at(0).items) {
    // `standard_title` gets B as the app name, which shows up in About and Hide.
    titles.push_back(shell::standard_title(std::get<shell::PredefinedMenuItem>(entry).item, "B"));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "About B", "Services", "Hide B", "Hide Others", "Show All", "Undo", "Redo",
                        "Cut", "Copy", "Paste", "Select All", "Minimize", "Zoom",
                        "Toggle Full Screen", "Bring All to Front", "Close Window"}));
}

}  // namespace
}  // namespace brelm
