// The page's set_menu in the real window, seen from both sides: the page's promise, and the GTK
// menu bar as the shell's trace file (a test aid) reads it back from the widgets.
#include <fstream>
#include <string>

#include "tests/e2e/program/menu_fixture.hpp"
#include "tests/e2e/program/private_display.hpp"

namespace brelm {
namespace {

const json kDefaultBar = json::parse(R"([
  {"label": "Brelm", "items": ["About Brelm", "-", {"label": "Services", "items": []}, "-",
                               "Hide Brelm", "Hide Others", "Show All", "-", "Quit Brelm"]},
  {"label": "Edit", "items": ["Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"]},
  {"label": "View", "items": ["Back", "Forward", "Reload", "-", "Actual Size", "Zoom In",
                              "Zoom Out", "-", "Toggle Full Screen"]},
  {"label": "Window", "items": ["Minimize", "Zoom", "-", "Bring All to Front"]},
  {"label": "Help", "items": []}])");

TEST_F(MenuEndToEnd, ThePageReplacesTheMenuBarAndRefusedCallsChangeNothing) {
  start_origin().route("/", "text/html", page_with(R"(
  const setMenu = (args) => settle(bridge.invoke('set_menu', args));
  const facts = {};
  facts.none = await setMenu({menus: []});
  facts.undecodable = await setMenu({menus: [{label: 'File'}]});
  facts.shortcut = await setMenu({menus: [{label: 'File', items: [
      {kind: 'item', id: 'x', label: 'X', accel: 'Ctrl+F1'}]}]});
  facts.dock = await setMenu({menus: [{label: 'File', items: []}],
                              dock: [{id: 'new window', label: 'New'}]});
  facts.replaced = await setMenu({
    menus: [
      {label: ' Files ', items: [
        {kind: 'item', id: 'open', label: 'Open Thing', accel: 'CmdOrCtrl+O'},
        {kind: 'separator'},
        {kind: 'native', role: 'copy', label: 'Copy That'},
        ['native', 'about']]},
      {label: 'Assist', role: 'help', items: []}],
    dock: [{id: 'new', label: 'New Window'}]});
  facts.afterwards = await setMenu({menus: [{label: ' ', items: []}]});
  await report(facts);
)"));
  const auto program = start_traced_program();
  const json facts = wait_for_report(start_origin());
  EXPECT_EQ(facts["none"]["error"], "a menu bar needs 1 to 10 menus");
  EXPECT_EQ(facts["undecodable"]["error"],
            "invalid args `menus` for command `set_menu`: missing field `items`");
  EXPECT_EQ(facts["shortcut"]["error"], R"(shortcut "Ctrl+F1" is not allowed)");
  EXPECT_EQ(facts["dock"]["error"], R"(Dock menu item "new window" is not allowed)");
  EXPECT_EQ(facts["replaced"], json::parse(R"({"ok": true, "value": null})"));
  EXPECT_EQ(facts["afterwards"]["error"], "a menu name is empty or too long");

  // The answer comes after the bar is in place, so the trace already holds it.
  const auto bars = bars_of_main();
  ASSERT_EQ(bars.size(), 2U) << "the default bar, then the page's; refused calls built nothing";
  EXPECT_EQ(bars[0], kDefaultBar);
  EXPECT_EQ(bars[1], json::parse(R"([
      {"label": " Files ", "items": ["Open Thing", "-", "Copy That", "About Brelm"]},
      {"label": "Assist", "items": []}])"));
}

TEST_F(MenuEndToEnd, TheLargestAllowedBarIsAccepted) {
  start_origin().route("/", "text/html", page_with(R"(
  const item = (i) => ({kind: 'item', id: 'item.' + i, label: 'Item ' + i + ' ' + 'é'.repeat(60)});
  const menus = Array.from({length: 10}, (_, m) => ({
      label: 'Menu ' + m, items: Array.from({length: 80}, (_, i) => item(m * 80 + i))}));
  const dock = Array.from({length: 10}, (_, i) => ({id: 'dock.' + i, label: 'Dock ' + i}));
  await report({answer: await settle(bridge.invoke('set_menu', {menus, dock}))});
)"));
  const auto program = start_traced_program();
  EXPECT_EQ(wait_for_report(start_origin())["answer"],
            json::parse(R"({"ok": true, "value": null})"));
  const auto bars = bars_of_main();
  ASSERT_EQ(bars.size(), 2U);
  ASSERT_EQ(bars[1].size(), 10U);
  EXPECT_EQ(bars[1][9]["label"], "Menu 9");
  ASSERT_EQ(bars[1][9]["items"].size(), 80U);
  std::string label = "Item 799 ";
  for (int i = 0; i < 60; ++i) label += "\u00e9";
  EXPECT_EQ(bars[1][9]["items"][79], label);
}

// Ten menus with titles of 80 characters, within set_menu's limits, are far wider together than
// a screen of 1,280 px. The bar shares out the window's width among them: the window keeps its
// width while the program runs, and the state it saves on the way out holds that width too.
TEST_F(MenuEndToEnd, ALongBarNeverWidensTheWindow) {
  const testing::PrivateDisplay display(1280, 720);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  start_origin().route("/", "text/html", page_with(R"(
  const before = window.outerWidth;
  const menus = Array.from({length: 10}, (_, m) => ({
      label: `Menu ${m} `.padEnd(80, 'W'), items: [{kind: 'item', id: `open.${m}`, label: 'Open'}]}));
  const answer = await settle(bridge.invoke('set_menu', {menus}));
  await new Promise((shown) => requestAnimationFrame(() => requestAnimationFrame(shown)));
  await report({before, answer, after: window.outerWidth});
  await bridge.invoke('quit_app');
)"));
  const auto program = start_traced_program({{"DISPLAY", display.name()}});
  const json facts = wait_for_report(start_origin());
  ASSERT_EQ(facts["answer"], json::parse(R"({"ok": true, "value": null})"));
  ASSERT_EQ(program->wait_for_exit(kReportDeadline), 0);

  const int width = facts["before"];
  const auto traces = traces_of_main();
  ASSERT_EQ(traces.size(), 2U) << "the default bar and the page's";
  ASSERT_EQ(traces[1]["menus"].size(), 10U);
  EXPECT_EQ(traces[1]["menus"][9]["label"], "Menu 9 " + std::string(73, 'W'))
      << "the bar keeps the whole title; only its display is shortened";
  // GTK widens a window to its minimum at its next layout: measured at once, this fails even
  // before the page could see the window grow.
  EXPECT_LE(traces[1]["window_minimum_width"], width);
  EXPECT_EQ(facts["after"], width);
  const json saved = json::parse(std::ifstream(window_state_file()))["main"];
  EXPECT_EQ(saved["width"], width);
}

}  // namespace
}  // namespace brelm
