// The page's set_menu sent again: the same bar changes nothing on screen, and a changed bar shows
// its change.
#include "tests/e2e/program/menu_fixture.hpp"

namespace brelm {
namespace {

TEST_F(MenuEndToEnd, TheSameBarAgainChangesNothingAndAChangedOneShowsItsChange) {
  start_origin().route("/", "text/html", page_with(R"(
  const bar = (label) => ({
    menus: [{label: 'File', items: [
      {kind: 'item', id: 'open', label: 'Open', accel: 'CmdOrCtrl+O'},
      {kind: 'item', id: 'sidebar', label, accel: 'CmdOrCtrl+B'}]}],
    dock: [{id: 'new', label: 'New Window'}]});
  const answers = [];
  answers.push(await settle(bridge.invoke('set_menu', bar('Show Sidebar'))));
  answers.push(await settle(bridge.invoke('set_menu', bar('Show Sidebar'))));
  answers.push(await settle(bridge.invoke('set_menu', bar('Hide Sidebar'))));
  await report(answers);
)"));
  // The traced program writes a line to the trace file for every bar a window gets or changes to.
  const auto program = start_traced_program();
  const json answers = wait_for_report(start_origin());
  // The repeat is answered with success too, even though it changes nothing.
  const json success = json::parse(R"({"ok": true, "value": null})");
  EXPECT_EQ(answers, json::array({success, success, success}));

  const auto bars = bars_of_main();
  // Three trace lines, not four: the repeat of an identical bar led to no new bar, while the
  // changed label did.
  ASSERT_EQ(bars.size(), 3U) << "the default bar, the page's, its change; not the repeat";
  // bars[0] is the default bar, so the page's bars start at index 1.
  EXPECT_EQ(bars[1], json::parse(R"([{"label": "File", "items": ["Open", "Show Sidebar"]}])"));
  EXPECT_EQ(bars[2], json::parse(R"([{"label": "File", "items": ["Open", "Hide Sidebar"]}])"));
}

}  // namespace
}  // namespace brelm
