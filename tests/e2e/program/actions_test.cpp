// Menu and Dock actions in the real program: shortcuts pressed on its window as the X server
// delivers them, and its Dock menu read and clicked over D-Bus as a dock that shows quicklists
// does.
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program/program_fixture.hpp"
#include "tests/e2e/program/program_session.hpp"
#include "tests/support/scripted_server.hpp"

namespace brelm {
namespace {

using testing::LauncherDock;

class ActionsEndToEnd : public ProgramEndToEnd {
 protected:
  // The program's bus connection and process, once it owns its name.
  const testing::ProgramOnTheBus& program_on_the_bus() {
    if (!on_the_bus_)
      on_the_bus_ = testing::program_on_the_bus(dock_.bus(), identifier_, kReportDeadline);
    if (!on_the_bus_) ADD_FAILURE() << "the program never took its bus name";
    return *on_the_bus_;
  }

  void press_control(const char* key) {
    ASSERT_TRUE(testing::press_control_key(program_on_the_bus().pid, key, kReportDeadline))
        << "no window of the program to press Ctrl+" << key << " on";
  }

  // The program's Dock menu as a dock reads it: its quicklist and its items, once the page set one.
  std::pair<LauncherDock::Quicklist, std::vector<LauncherDock::Item>> read_quicklist() {
    const auto named = dock_.wait_for_quicklist(
        program_on_the_bus().unique_name, fmt::format("application://{}.desktop", identifier_),
        kReportDeadline);
    if (!named) {
      ADD_FAILURE() << "the launcher entry never named a quicklist";
      return {};
    }
    // Read at once, as a dock does: the menu is named only once it is served.
    return {*named, dock_.items(*named)};
  }

  // Presses Ctrl with `key` until the page has sent `reports` reports. GTK takes up the keys of a
  // changed bar when its loop is next idle, which on a busy machine can come after the page's
  // answer has reached us: a press before it goes to the page.
  void press_control_until_reported(const char* key, std::size_t reports) {
    const auto give_up_at = std::chrono::steady_clock::now() + kReportDeadline;
    while (start_origin().requests_for("/report").size() < reports &&
           std::chrono::steady_clock::now() < give_up_at) {
      press_control(key);
      (void)start_origin().wait_for_request("/report", std::chrono::milliseconds(500), reports);
    }
  }

  // The bundle identifier of the program the test starts: its bus name and launcher entry.
  std::string identifier_ = kIdentifier;
  // Listening from before the program starts, so that no launcher-entry update is missed.
  LauncherDock dock_;

 private:
  std::optional<testing::ProgramOnTheBus> on_the_bus_;
};

TEST_F(ActionsEndToEnd, QuitAsksThePageHookAndQuitsWhenAskedAgainWithinFiveSeconds) {
  start_origin().route("/", "text/html", page_with(R"(
  window.__brelmDesktopQuit = async () => {
    // Still running after being asked: the program answers a command.
    await report({asked: true, badge: await settle(bridge.invoke('set_badge', {count: 1}))});
  };
  await report({ready: true});
)"));
  const auto program = start_program();
  ASSERT_EQ(wait_for_report(start_origin())["ready"], true);
  press_control("q");
  const json asked = wait_for_report(start_origin(), 2);
  EXPECT_EQ(asked["asked"], true);
  EXPECT_EQ(asked["badge"], json::parse(R"({"ok": true, "value": null})"));
  const auto first_quit = std::chrono::steady_clock::now();
  press_control("q");
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0)
      << "the second Quit came "
      << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               first_quit)
             .count()
      << " ms after the page answered the first";
}

TEST_F(ActionsEndToEnd, QuitWithoutAHookQuitsThroughTheQuitCommand) {
  start_origin().route("/inbox", "text/html", page_with("await report({ready: true});"));
  start_origin().route("/", "text/html", page_with("location.href = '/inbox';"));
  const auto program = start_program();
  ASSERT_EQ(wait_for_report(start_origin())["ready"], true);
  press_control("q");
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  std::ifstream remembered(home_ / "data" / kIdentifier / "last-page.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(remembered), {}), "/inbox");
}

TEST_F(ActionsEndToEnd, ReloadProbesAndReloadsThePage) {
  start_origin().route("/", "text/html", page_with(R"(
  await report({navigation: performance.getEntriesByType('navigation')[0].type});
)"));
  const auto program = start_program();
  ASSERT_EQ(wait_for_report(start_origin())["navigation"], "navigate");
  press_control("r");
  EXPECT_EQ(wait_for_report(start_origin(), 2)["navigation"], "reload");
}

TEST_F(ActionsEndToEnd, APageMenuItemReachesThePageMenuHookWithItsId) {
  start_origin().route("/", "text/html", page_with(R"(
  window.__brelmDesktopMenu = (id) => report({picked: id});
  const answer = await settle(bridge.invoke('set_menu', {menus: [{label: 'Page', items: [
      {kind: 'item', id: 'say.hello', label: 'Hello', accel: 'CmdOrCtrl+H'}]}]}));
  await report({answer});
)"));
  const auto program = start_program();
  ASSERT_EQ(wait_for_report(start_origin())["answer"]["ok"], true);
  press_control_until_reported("h", 2);
  EXPECT_EQ(wait_for_report(start_origin(), 2)["picked"], "say.hello");
}

TEST_F(ActionsEndToEnd, TheDockMenuIsTheLauncherQuicklistAndItsClicksActAsTheMenusDo) {
  start_origin().route("/", "text/html", page_with(R"(
  window.__brelmDesktopMenu = (id) => report({picked: id});
  const answer = await settle(bridge.invoke('set_menu', {
    menus: [{label: 'Page', items: []}],
    dock: [{id: 'open.inbox', label: 'Open_Inbox'}, {id: 'compose', label: ' Compose '},
           {id: 'quit', label: 'Quit'}]}));
  await report({answer});
)"));
  const auto program = start_program();
  ASSERT_EQ(wait_for_report(start_origin())["answer"]["ok"], true);
  const auto [quicklist, items] = read_quicklist();
  std::vector<std::string> labels;
  for (const auto& item : items) labels.push_back(item.label);
  // A dbusmenu label marks a mnemonic with "_"; the title's own "_" is written "__".
  ASSERT_EQ(labels, (std::vector<std::string>{"Open__Inbox", " Compose ", "Quit"}));

  dock_.click(quicklist, items[0].id);
  EXPECT_EQ(wait_for_report(start_origin(), 2)["picked"], "open.inbox");
  // No quit hook on the page: the quit_app command it falls back to ends the program.
  dock_.click(quicklist, items[2].id);
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
}

// The build with updates on, whose release server is reached through the proxy of the environment.
class UpdateActionsEndToEnd : public ActionsEndToEnd {
 protected:
  UpdateActionsEndToEnd() { identifier_ = "app.brelm.desktop.e2e.update"; }

  std::unique_ptr<RunningProgram> start_update_program() {
    return std::make_unique<RunningProgram>(
        BRELM_E2E_INSTALLED_PROGRAM, home_, std::vector<std::string>{},
        std::map<std::string, std::string>{{"http_proxy", releases_.url("")},
                                           {"no_proxy", "127.0.0.1,localhost"}});
  }

  static constexpr const char* kManifest = "http://releases.brelm.test/latest.json";
  testing::ScriptedServer releases_;
};

// A check that the user asked for tells the page when there is nothing new, or when it failed, as
// no check at start-up does; from the Dock as from the menu bar.
TEST_F(UpdateActionsEndToEnd, ACheckPickedFromTheDockOrTheMenuTellsThePageOfNoUpdateAndOfAFailure) {
  // The installed version: the start-up check finds nothing to tell.
  releases_.route(kManifest, testing::ScriptedServer::Response::json(
                                 R"({"version": "0.3.0", "url": "http://releases.brelm.test/p",
                                     "signature": "c2ln"})"));
  start_origin().route("/", "text/html", page_with(R"(
  // The page's bar has no Quit: the page ends the program once it has heard of the failure.
  window.__brelmDesktopUpdate = async (notice) => {
    await report({notice});
    if (notice.state === 'failed') bridge.invoke('quit_app', {});
  };
  const check = {id: 'check_updates', label: 'Check for Updates'};
  const answer = await settle(bridge.invoke('set_menu', {
      menus: [{label: 'Help', items: [{kind: 'item', ...check, accel: 'CmdOrCtrl+U'}]}],
      dock: [check]}));
  await report({answer});
)"));
  const auto program = start_update_program();
  ASSERT_EQ(wait_for_report(start_origin())["answer"]["ok"], true);

  const auto [quicklist, items] = read_quicklist();
  ASSERT_EQ(items.size(), 1U);
  dock_.click(quicklist, items[0].id);
  ASSERT_EQ(wait_for_report(start_origin(), 2),
            json::parse(R"({"notice": {"state": "current", "version": null}})"));

  releases_.route(kManifest, testing::ScriptedServer::Response::with_status(404, "Not Found"));
  press_control_until_reported("u", 3);
  EXPECT_EQ(wait_for_report(start_origin(), 3),
            json::parse(R"({"notice": {"state": "failed", "version": null}})"));
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
}

}  // namespace
}  // namespace brelm
