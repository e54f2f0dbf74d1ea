/*
 * Tests set_menu, the page command that replaces the menu bar and the Dock menu. Small builders
 * make the argument JSON, MenuTest sends it through the headless backend, and outline and
 * dock_titles read back what was installed. The checks cover each rule with its exact refusal text
 * and the order the rules are checked in, an accelerator rule kept in step with the shell's
 * parser, every size limit at once, full replacement with its click and shortcut events, removal
 * of update items under the process-wide updater switch, and failures from the shell while
 * installing the bar or handing the Dock entries over.
 */
#include "src/menu/set_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/quoted.hpp"
#include "menu_fixture.hpp"
#include "src/dock/dock_menu.hpp"
#include "src/menu/menu_id.hpp"
#include "src/menu/menu_rules.hpp"
#include "src/process/updater_switch.hpp"

namespace brelm {
namespace {

using nlohmann::json;

// An entry of kind "item" with no shortcut.
json plain(const std::string& id, const std::string& label) {
  return {{"kind", "item"}, {"id", id}, {"label", label}};
}
json with_accel(const std::string& accel) {
  json entry = plain("open", "Open");
  entry["accel"] = accel;
  return entry;
}
// Items default to an empty array, which is accepted.
json group(const std::string& label, json items = json::array()) {
  return {{"label", label}, {"items", std::move(items)}};
}
json group_with_role(const std::string& role) {
  json made = group("Window");
  made["role"] = role;
  return made;
}
// A JSON array of count copies of one element.
json repeated(const json& element, std::size_t count) {
  return json(std::vector<json>(count, element));
}
json menus(json groups) {
  return {{"menus", std::move(groups)}};
}
json menus_and_dock(json groups, json dock) {
  return {{"menus", std::move(groups)}, {"dock", std::move(dock)}};
}
json one_group(json items) {
  return menus(json::array({group("File", std::move(items))}));
}
json dock_entry(const std::string& id, const std::string& label) {
  return {{"id", id}, {"label", label}};
}
std::string repeat(const std::string& text, std::size_t count) {
  std::string made;
  for (std::size_t i = 0; i < count; ++i) made += text;
  return made;
}

// Updates on or off for one test; the switch is process-wide.
class UpdatesSwitchedTo {
 public:
  // Keeps the switch's earlier value and restores it when it goes out of scope, so other tests in
  // the process see what they saw before; copying is deleted so the restore happens once.
  explicit UpdatesSwitchedTo(bool enabled) : before_(updater_enabled()) {
    set_updater_enabled(enabled);
  }
  UpdatesSwitchedTo(const UpdatesSwitchedTo&) = delete;
  UpdatesSwitchedTo& operator=(const UpdatesSwitchedTo&) = delete;
  ~UpdatesSwitchedTo() { set_updater_enabled(before_); }

 private:
  bool before_;
};

struct Rule {
  json arguments;
  std::string text;
};

TEST_F(MenuTest, TheFirstRuleBrokenIsAnsweredAndNothingChanges) {
  // A native entry may carry a label, but an empty one breaks the label rule.
  const json native_with_label = {{"kind", "native"}, {"role", "copy"}, {"label", ""}};
  // Each case breaks the first rule met, in check order: menu count, then each group's name, role
  // and size, then its entries in order, then the Dock. So 81 items with empty ids answer "too
  // many items", an item with an empty id and label answers the id rule, and a bad menu name is
  // answered before a bad Dock. Blank names with tabs or ideographic spaces count as empty, roles
  // must match exactly, and texts show names as sent, spaces kept.
  const Rule cases[] = {
      // The number of menus.
      {menus(json::array()), "a menu bar needs 1 to 10 menus"},
      {menus(repeated(group("File"), 11)), "a menu bar needs 1 to 10 menus"},
      // A group: its label, its role, its size, then its entries in order.
      {menus(json::array({group(" \t\u3000")})), "a menu name is empty or too long"},
      {menus(json::array({group("")})), "a menu name is empty or too long"},
      {menus(json::array({group(repeat("a", 81))})), "a menu name is empty or too long"},
      {menus(json::array({group_with_role("Window")})), "unknown menu role Window"},
      {menus(json::array({group_with_role("")})), "unknown menu role "},
      {menus(json::array({group_with_role("help ")})), "unknown menu role help "},
      {menus(json::array({group(" File ", repeated(plain("a", "A"), 81))})),
       "menu  File  has too many items"},
      {menus(json::array({group("File", repeated(plain("", "A"), 81))})),
       "menu File has too many items"},
      {one_group(json::array({plain("", "Open")})), R"(menu item id "" is not allowed)"},
      {one_group(json::array({plain(repeat("x", 121), "Open")})),
       "menu item id \"" + repeat("x", 121) + "\" is not allowed"},
      {one_group(json::array({plain("open file", "Open")})),
       R"(menu item id "open file" is not allowed)"},
      {one_group(json::array({plain("café", "Open")})), R"(menu item id "café" is not allowed)"},
      {one_group(json::array({plain("tab\there", "Open")})),
       R"(menu item id "tab\there" is not allowed)"},
      {one_group(json::array({plain("open", "")})), "menu item open has an empty or long label"},
      {one_group(json::array({plain("open", repeat("é", 81))})),
       "menu item open has an empty or long label"},
      {one_group(json::array({plain("", ""), plain("open", "")})),
       R"(menu item id "" is not allowed)"},
      {one_group(json::array({native_with_label})), "a Mac menu item has an empty or long label"},
      // Groups one after the other, each in full.
      {menus(json::array(
           {group("File", json::array({plain("a", "A"), plain("b", " ")})), group(" ")})),
       "menu item b has an empty or long label"},
      // Update items are checked before they are dropped.
      {one_group(json::array({plain("check_updates", "")})),
       "menu item check_updates has an empty or long label"},
      // The Dock.
      {menus_and_dock(json::array({group("File")}), repeated(dock_entry("a", "A"), 11)),
       "the Dock menu has too many items"},
      {menus_and_dock(json::array({group("File")}),
                      json::array({dock_entry("ok", "Ok"), dock_entry("new", " ")})),
       R"(Dock menu item "new" is not allowed)"},
      {menus_and_dock(json::array({group("File")}), json::array({dock_entry("new item", "New")})),
       R"(Dock menu item "new item" is not allowed)"},
      {menus_and_dock(json::array({group("File")}), json::array({dock_entry("", "")})),
       R"(Dock menu item "" is not allowed)"},
      {menus_and_dock(json::array({group(" ")}), json::array({dock_entry("", "")})),
       "a menu name is empty or too long"},
  };
  // A bar and a Dock menu of the page's own, which no refused call may touch.
  ASSERT_EQ(set_menu_answer(menus_and_dock(json::array({group("Start")}),
                                           json::array({dock_entry("keep", "Keep")}))),
            "resolved");
  // The Dock menu's identity is kept too, so the check proves the same menu is still in place, not
  // a rebuilt copy.
  const shell::MenuBar bar_before = installed_bar();
  const objc::id dock_before = backend().ask_dock_menu();
  ASSERT_EQ(dock_titles(), std::vector<std::string>{"Keep"});
  for (const Rule& c : cases) {
    EXPECT_EQ(set_menu_answer(c.arguments), c.text) << c.arguments.dump().substr(0, 200);
  }
  EXPECT_EQ(installed_bar(), bar_before);
  EXPECT_EQ(backend().ask_dock_menu(), dock_before);
  EXPECT_EQ(dock_titles(), std::vector<std::string>{"Keep"});
}

// Each accepted shortcut is also parsed by the shell, so the rule never lets through one the shell
// would drop. Modifier names are case-sensitive ("cmdorctrl" is refused) while "pLUS" is accepted,
// and a repeated modifier is allowed.
TEST_F(MenuTest, ShortcutsFollowTheirRule) {
  for (const char* accepted :
       {"CmdOrCtrl+Q", "CmdOrCtrl+[", "CmdOrCtrl+=", "CmdOrCtrl+-", "CmdOrCtrl+0", "Q", "]", "Plus",
        "Shift+pLUS", "Ctrl+Ctrl+a", "Cmd+Alt+Ctrl+Shift+CmdOrCtrl+,"}) {
    EXPECT_TRUE(is_allowed_accelerator(accepted)) << accepted;
    EXPECT_TRUE(shell::accelerator_parse(accepted)) << accepted << " would be dropped by the shell";
    EXPECT_EQ(set_menu_answer(one_group(json::array({with_accel(accepted)}))), "resolved")
        << accepted;
  }
  for (const char* refused :
       {"cmdorctrl+Q", "CmdOrCtrl+F1", "CmdOrCtrl+Tab", "CmdOrCtrl+", "", "+", "CmdOrCtrl+.",
        "CmdOrCtrl+/", "CmdOrCtrl+;", "CmdOrCtrl+Q+", "Ctrl++", "Ctrl+\u00e9", "Ctrl+\t",
        // Modifiers that other desktops know but a Mac menu cannot show.
        "Super+Q", "Meta+Q"}) {
    EXPECT_FALSE(is_allowed_accelerator(refused)) << refused;
    EXPECT_EQ(set_menu_answer(one_group(json::array({with_accel(refused)}))),
              fmt::format("shortcut {} is not allowed", text::quoted(refused)))
        << refused;
  }
  // The refusal quotes the shortcut with its tab written as \t, not as a raw tab.
  EXPECT_EQ(set_menu_answer(one_group(json::array({with_accel("Ctrl+\t")}))),
            R"(shortcut "Ctrl+\t" is not allowed)");
}

// Every count and length is at its maximum in one call. The label limit counts characters, not
// bytes: 80 "é" take 160 bytes and pass. A label with spaces around text is kept as sent, though a
// blank one is refused.
TEST_F(MenuTest, ABarAtEveryLimitIsAccepted) {
  const json labelled =
      group(repeat("\u00e9", MAX_LABEL_CHARS),
            repeated(plain(repeat("i", MAX_MENU_ID_BYTES), " Open "), MAX_MENU_ITEMS));
  ASSERT_EQ(set_menu_answer(menus_and_dock(repeated(labelled, MAX_MENUS),
                                           repeated(dock_entry("d", " Dock "), MAX_DOCK_ITEMS))),
            "resolved");
  ASSERT_EQ(installed_bar().menus.size(), MAX_MENUS);
  const auto& first = installed_bar().menus.front();
  EXPECT_EQ(first.title, repeat("\u00e9", 80)) << "160 bytes, 80 characters";
  ASSERT_EQ(first.items.size(), MAX_MENU_ITEMS);
  EXPECT_EQ(std::get<shell::MenuItem>(first.items.front()).title, " Open ") << "shown as sent";
  EXPECT_EQ(dock_titles(), std::vector<std::string>(MAX_DOCK_ITEMS, " Dock "));
}

TEST_F(MenuTest, ASuccessfulCallReplacesTheWholeBarAndTheDock) {
  // Items and Dock entries may be objects or arrays, an id may repeat, a null role means none, and
  // a native item without a label gets its default title.
  const std::string arguments = R"({"menus": [
      {"label": " Files ", "items": [
        {"kind": "item", "id": "open", "label": "Open", "accel": "CmdOrCtrl+O"},
        {"kind": "separator"},
        {"kind": "native", "role": "closeWindow", "label": "Shut"},
        {"kind": "native", "role": "hide"},
        {"kind": "item", "id": "open", "label": "Open again"}]},
      {"label": "Windows", "role": "window", "items": []},
      {"label": "Assist", "role": "help", "items": [["item", "docs", "Docs"]]},
      {"label": "More", "role": null, "items": []}],
    "dock": [{"id": "new", "label": " New "}, ["quit", "Quit"]]})";
  ASSERT_EQ(set_menu_answer(arguments), "resolved");
  EXPECT_EQ(outline(installed_bar()),
            (std::vector<std::string>{" Files : Open, -, [Shut], [Hide Brelm], Open again",
                                      "Windows: ", "Assist: Docs", "More: "}));
  // The bar records which menus have the window and help roles by their index: 1 and 2 here.
  EXPECT_EQ(installed_bar().window_menu, 1U);
  EXPECT_EQ(installed_bar().help_menu, 2U);
  const auto& open = std::get<shell::MenuItem>(installed_bar().menus[0].items[0]);
  EXPECT_EQ(open.accelerator, shell::accelerator_parse("CmdOrCtrl+O").value());
  EXPECT_EQ(dock_titles(), (std::vector<std::string>{" New ", "Quit"}));
  // One change notice for one new Dock menu.
  EXPECT_EQ(backend().dock_menu_changes(), 1) << "the docks that keep a copy are told";

  std::vector<std::string> picked;
  app().on_menu_event(
      [&](const shell::App&, const shell::MenuEvent& event) { picked.push_back(event.id); });
  // The default bar's items are gone, so clicking a default id finds nothing.
  EXPECT_FALSE(backend().click_menu_item("quit")) << "nothing of the default bar is left";
  EXPECT_TRUE(backend().click_menu_item("open"));
  // The shortcut fires the same menu event as a click, with the item's id.
  EXPECT_TRUE(backend().press_shortcut(*shell::accelerator_parse("CmdOrCtrl+O")));
  EXPECT_EQ(picked, (std::vector<std::string>{"open", "open"}));

  // A Dock given as null, empty or absent each clears a Dock installed just before, so the
  // delegate then has no menu to give.
  for (const char* no_dock : {R"(, "dock": null)", R"(, "dock": [])", ""}) {
    ASSERT_EQ(set_menu_answer(menus_and_dock(json::array({group("Again")}),
                                             json::array({dock_entry("x", "X")}))),
              "resolved");
    ASSERT_EQ(set_menu_answer(std::string(R"({"menus": [{"label": "Only", "items": []}])") +
                              no_dock + "}"),
              "resolved")
        << no_dock;
    EXPECT_EQ(backend().ask_dock_menu(), nullptr) << no_dock;
    EXPECT_EQ(outline(installed_bar()), std::vector<std::string>{"Only: "}) << no_dock;
  }
}

// Update items leave the bar only while updates are off, and a group they empty stays as an empty
// menu. The Dock entry with the same id is kept.
TEST_F(MenuTest, UpdateItemsGoFromTheBarOnlyWhileUpdatesAreOff) {
  const json arguments = menus_and_dock(
      json::array({group("App", json::array({plain("check_updates", "Check for Updates"),
                                             plain("about_page", "About")})),
                   group("Help", json::array({plain("check_updates", "Check Again")}))}),
      json::array({dock_entry("check_updates", "Check")}));
  {
    const UpdatesSwitchedTo off(false);
    ASSERT_EQ(set_menu_answer(arguments), "resolved");
    EXPECT_EQ(outline(installed_bar()), (std::vector<std::string>{"App: About", "Help: "}));
    EXPECT_EQ(dock_titles(), std::vector<std::string>{"Check"});
  }
  {
    const UpdatesSwitchedTo on(true);
    ASSERT_EQ(set_menu_answer(arguments), "resolved");
    EXPECT_EQ(outline(installed_bar()),
              (std::vector<std::string>{"App: Check for Updates, About", "Help: Check Again"}));
  }
}

TEST_F(MenuTest, AFailedInstallAnswersTheShellsTextAndKeepsTheBar) {
  const shell::MenuBar bar_before = installed_bar();
  // The backend fails the install; the page hears the shell's text and the earlier bar stays.
  backend().set_failure(shell::headless::Operation::SetMenu, "the menu bar could not be made");
  EXPECT_EQ(set_menu_answer(one_group(json::array({plain("open", "Open")}))),
            "the menu bar could not be made");
  EXPECT_EQ(installed_bar(), bar_before);
}

// The application ends while set_menu installs the bar, as when the program is on its way out: the
// bar is in place, but the Dock's hand-off fails, and the page hears the shell's text.
TEST_F(MenuTest, AFailedDockHandOffAnswersTheShellsText) {
  // The hook ends the application right after the bar is in place, before the Dock hand-off.
  // set_menu is called directly so its own result is seen; the WebView holds only a non-owning
  // handle, leaving end_application able to let the application go during the call.
  backend().after_next_menu_install([this] { end_application(); });
  const json arguments =
      menus_and_dock(json::array({group("File")}), json::array({dock_entry("new", "New")}));
  const CommandResult answer =
      set_menu(shell::Invoke{.command = "set_menu",
                             .args = *shell::JsonArgs::parse(arguments.dump()),
                             .webview = shell::WebView(app().non_owning(), "main"),
                             .responder = shell::Responder([](bool, const json&) {})});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "the application has ended");
}

TEST(DockHandOff, FailsWithTheShellsErrorWhenTheApplicationHasEnded) {
  std::optional<shell::App> ended;
  {
    // Only a non-owning handle outlives this scope, so the application has ended before the
    // hand-off is tried.
    auto app = make_app_builder().build(config::build_context({}),
                                        std::make_unique<shell::headless::HeadlessBackend>());
    ASSERT_TRUE(app) << app.error().message;
    ended = app->non_owning();
  }
  const auto posted = post_dock_entries(*ended, {{.id = "new", .label = "New"}});
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error().message, "the application has ended");
}

TEST(StripUpdateItems, RemovesOnlyPlainUpdateItemsAndKeepsTheOrder) {
  const auto item = [](std::string id) {
    return Entry{Entry::Item{.id = std::move(id), .label = "L", .accel = std::nullopt}};
  };
  std::vector<Entry> items = {
      item("check_updates"),
      Entry{Entry::Separator{}},
      item("a"),
      item("Check_updates"),
      item("check_updates"),
      Entry{Entry::Native{.role = NativeRole::About, .label = std::nullopt}},
      item("check_updates ")};
  // Only entries of kind item whose id is exactly "check_updates" go; a different case, a trailing
  // space, separators and native items stay, and the rest keep their order, even when two update
  // items are next to each other.
  strip_update_items(items);
  EXPECT_EQ(items, (std::vector<Entry>{
                       Entry{Entry::Separator{}}, item("a"), item("Check_updates"),
                       Entry{Entry::Native{.role = NativeRole::About, .label = std::nullopt}},
                       item("check_updates ")}));
}

TEST(MenuIds, FollowTheIdRule) {
  // An id is 1 to 120 bytes of ASCII letters, digits and "-._/:"; a space, non-ASCII, "+", "#" or
  // an embedded zero is refused, and the empty id too.
  for (const std::string& valid :
       {std::string("quit"), std::string("a-b.c/d:e_f"), std::string("Z9"), repeat("x", 120)}) {
    EXPECT_TRUE(is_valid_menu_id(valid)) << valid;
  }
  for (const std::string& invalid :
       {std::string(""), repeat("x", 121), std::string("a b"), std::string("caf\u00e9"),
        std::string("a+b"), std::string("a\0b", 3), std::string("#top")}) {
    EXPECT_FALSE(is_valid_menu_id(invalid)) << invalid;
  }
}

}  // namespace
}  // namespace brelm
