// The program's launcher entry as a dock that starts after the program sees it: at login, when the
// session starts the program first, or when the dock restarts.
#include <string>
#include <vector>

#include "tests/e2e/program/program_fixture.hpp"
#include "tests/e2e/program/program_session.hpp"

namespace brelm {
namespace {

using testing::LauncherDock;

// Gives each test its own LauncherDock next to the running program, so a test can listen on the
// dock's bus, start the dock, end it and start it again.
class LauncherEntryEndToEnd : public ProgramEndToEnd {
 protected:
  LauncherDock dock_;
};

// Keeps the items' order, so the test can compare labels with the dock menu as the page sent it;
// no items give an empty vector.
std::vector<std::string> labels_of(const std::vector<LauncherDock::Item>& items) {
  std::vector<std::string> labels;
  for (const auto& item : items) labels.push_back(item.label);
  return labels;
}

TEST_F(LauncherEntryEndToEnd, ADockThatStartsLaterHearsTheBadgeAndTheDockMenuAndCanAskForThem) {
  start_origin().route("/", "text/html", page_with(R"(
  const badge = await settle(bridge.invoke('set_badge', {count: 5}));
  const menu = await settle(bridge.invoke('set_menu', {
    menus: [{label: 'Page', items: []}],
    dock: [{id: 'say.hello', label: 'Say Hello'}, {id: 'reload', label: 'Reload'}]}));
  await report({badge, menu});
)"));
  const auto program = start_program();
  const json answers = wait_for_report(start_origin());
  ASSERT_EQ(answers["badge"]["ok"], true);
  ASSERT_EQ(answers["menu"]["ok"], true);
  // The bus name's unique owner is what both the program's updates and the later Query are matched
  // against.
  const auto on_the_bus = testing::program_on_the_bus(dock_.bus(), kIdentifier, kReportDeadline);
  ASSERT_TRUE(on_the_bus) << "the program never took its bus name";
  const std::string app_uri = fmt::format("application://{}.desktop", kIdentifier);
  // Everything the page set has been told to the bus (to nobody), the quicklist last.
  ASSERT_TRUE(dock_.wait_for_quicklist(on_the_bus->unique_name, app_uri, kReportDeadline));

  // Two passes with the same dock: ending it at the bottom of the first pass makes the second
  // start a restart, and the program has to tell each new dock everything again.
  for (const char* start : {"the dock's first start", "a restart of the dock"}) {
    SCOPED_TRACE(start);
    // Only updates after this count, so an update from before this start cannot pass for an answer
    // to it.
    const std::size_t heard = dock_.updates().size();
    ASSERT_TRUE(dock_.start_as_dock());
    const auto update = dock_.wait_for_update(
        heard,
        [&](const LauncherDock::Entry& entry) { return entry.owner == on_the_bus->unique_name; },
        kReportDeadline);
    ASSERT_TRUE(update) << "the program told the new dock nothing";
    EXPECT_EQ(update->app_uri, app_uri);
    EXPECT_EQ(update->count, 5);
    EXPECT_EQ(update->count_visible, true);
    // The quicklist is a bus path; it has to be present and non-empty before its items can be
    // read.
    ASSERT_TRUE(update->quicklist.has_value() && !update->quicklist->empty());
    const LauncherDock::Quicklist quicklist{.owner = update->owner, .path = *update->quicklist};
    EXPECT_EQ(labels_of(dock_.items(quicklist)), (std::vector<std::string>{"Say Hello", "Reload"}));

    // Asked directly, the program has to give the same state it sent in the update, down to the
    // same quicklist path.
    const auto answer = dock_.query(update->owner, update->path);
    ASSERT_TRUE(answer) << "no answer to Query";
    EXPECT_EQ(answer->app_uri, app_uri);
    EXPECT_EQ(answer->count, 5);
    EXPECT_EQ(answer->count_visible, true);
    EXPECT_EQ(answer->quicklist, update->quicklist);
    // Without this, the next pass would not restart the dock.
    dock_.end_as_dock();
  }
}

}  // namespace
}  // namespace brelm
