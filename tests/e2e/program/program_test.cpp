/*
 * End-to-end tests of the real program: each test routes a page script on a loopback origin,
 * starts the program, and checks the facts that the page gathers through the shell bridge and
 * reports back. The window-state tests also read and rewrite the program's saved state file
 * between runs, and expect each run to end through the page's quit_app with exit code 0.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

TEST_F(ProgramEndToEnd, OpensTheStartPageWhoseCommandsReachTheProgram) {
  // Each bridge.invoke is settled, so a refusal comes back as an error text instead of rejecting
  // and stopping the script before it reports.
  start_origin().route("/", "text/html", page_with(R"(
  const facts = {path: location.pathname};
  const shell = window.__BRELM_SHELL__;
  facts.version = shell.version;
  facts.commands = shell.commands;
  facts.badge = await settle(bridge.invoke('set_badge', {count: 'five'}));
  facts.cleared = await settle(bridge.invoke('set_badge', {}));
  facts.notGranted = await settle(bridge.invoke('plugin:opener|open_url', {url: 'https://example.com/'}));
  facts.wrongCase = await settle(bridge.invoke('Set_badge', {count: 1}));
  // Straight to the message handler, without the key the bridge keeps to itself.
  facts.keyless = await window.webkit.messageHandlers.brelmBridge.postMessage(
      'not-the-key\0j{"count": 1}\0set_badge').then(
      (value) => ({answered: value}), (error) => ({dropped: error.message === ''}));
  await report(facts);
)"));
  const auto program = start_program();
  const json facts = wait_for_report(start_origin());
  EXPECT_EQ(facts["path"], "/");
  EXPECT_EQ(facts["version"], "0.3.0");
  // The command list is compared whole, in this order, so adding, removing or reordering a command
  // changes this expectation.
  EXPECT_EQ(facts["commands"], json::parse(R"(["print_page","open_url","set_badge","quit_app",
                                                 "set_menu","install_update"])"));
  // The count is a string, so argument parsing fails on type before the command runs; an empty
  // argument object is accepted and clears the badge, giving null.
  EXPECT_EQ(facts["badge"]["error"],
            "invalid args `count` for command `set_badge`: invalid type: string \"five\", "
            "expected i64");
  EXPECT_EQ(facts["cleared"], json::parse(R"({"ok": true, "value": null})"));
  EXPECT_EQ(facts["notGranted"]["error"], "Command plugin:opener|open_url not allowed by ACL");
  // Command names are matched exactly: a different case is refused by the ACL like an unknown
  // command.
  EXPECT_EQ(facts["wrongCase"]["error"], "Command Set_badge not allowed by ACL");
  // The shell never answers a call without the key: the bridge script would leave its promise
  // pending.
  EXPECT_EQ(facts["keyless"], json::parse(R"({"dropped": true})"));
}

TEST_F(ProgramEndToEnd, RefusesCommandsToPagesOfAnotherOrigin) {
  // Port 0 lets the server pick a free port; the different loopback address makes it a separate
  // origin from the start origin.
  LoopbackHttpServer other_origin({.address = "127.0.0.2", .port = 0});
  start_origin().route("/", "text/html",
                       page_with(fmt::format("location.href = '{}';", other_origin.url("/other"))));
  other_origin.route("/other", "text/html",
                     page_with(fmt::format(R"(
  // The page scripts still send printing and links to the program, which refuses them here; they
  // tell the console why. A link back to the web app's origin is outside for this page.
  const logged = [];
  let twoLogged;
  const bothLogged = new Promise((resolve) => {{ twoLogged = resolve; }});
  console.error = (...parts) => {{ logged.push(parts.map(String)); if (logged.length === 2) twoLogged(); }};
  window.print();
  document.body.insertAdjacentHTML('beforeend', '<a id="home" href="{}">home</a>');
  document.getElementById('home').click();
  await bothLogged;
  await report({{
    origin: location.origin,
    shell: typeof window.__BRELM_SHELL__,
    setMenu: await settle(bridge.invoke('set_menu', {{menus: []}})),
    quit: await settle(bridge.invoke('quit_app')),
    logged: logged.sort(),
  }});
)",
                                           start_origin().url("/"))));
  const auto program = start_program();
  const json facts = wait_for_report(other_origin);
  EXPECT_EQ(facts["origin"], fmt::format("http://127.0.0.2:{}", other_origin.port()));
  EXPECT_EQ(facts["shell"], "object");
  // The shell object is still injected here, but every command the page sends, including those
  // behind window.print and link clicks, is refused by the ACL.
  EXPECT_EQ(facts["setMenu"]["error"], "Command set_menu not allowed by ACL");
  EXPECT_EQ(facts["quit"]["error"], "Command quit_app not allowed by ACL");
  // The page sorts the logged lines, so the order in which printing and the link click fail does
  // not matter: "Could" sorts before "Print".
  EXPECT_EQ(facts["logged"], json::parse(R"([
      ["Could not open the link:", "Command open_url not allowed by ACL"],
      ["Print could not open:", "Command print_page not allowed by ACL"]])"));
}

TEST_F(ProgramEndToEnd, WindowGeometrySurvivesARestart) {
  start_origin().route("/", "text/html", page_with(R"(
  await report({width: window.outerWidth, height: window.outerHeight});
  await bridge.invoke('quit_app');
)"));
  {
    const auto program = start_program();
    const json facts = wait_for_report(start_origin());
    // The first run has no saved state, so the window opens at its default 1440 by 900.
    EXPECT_EQ(facts["width"], 1440);
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
  // The program has exited by now, so the file holds what it saved when it quit.
  ASSERT_TRUE(std::filesystem::exists(window_state_file()));
  json state = json::parse(std::ifstream(window_state_file()));
  ASSERT_TRUE(state.contains("main")) << state.dump();
  EXPECT_EQ(state["main"]["width"], 1440);
  EXPECT_EQ(state["main"]["height"], 900);

  // The user left the window smaller and elsewhere.
  state["main"]["width"] = 1200;
  state["main"]["height"] = 760;
  state["main"]["x"] = 40;
  state["main"]["y"] = 30;
  std::ofstream(window_state_file()) << state.dump();
  {
    const auto program = start_program();
    // The origin has already served the first run's report, so this waits for its second one.
    const json facts = wait_for_report(start_origin(), 2);
    EXPECT_EQ(facts["width"], 1200);
    EXPECT_EQ(facts["height"], 760);
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
  // After the second quit, the saved state keeps the edited values rather than falling back to the
  // defaults.
  const json saved = json::parse(std::ifstream(window_state_file()));
  EXPECT_EQ(saved["main"]["width"], 1200);
  EXPECT_EQ(saved["main"]["x"], 40);
}

TEST_F(ProgramEndToEnd, ACorruptWindowStateFileIsIgnored) {
  std::filesystem::create_directories(window_state_file().parent_path());
  // Unparsable JSON must neither stop the program nor change its default size; it still starts at
  // 1440 and quits cleanly.
  std::ofstream(window_state_file()) << "{ not json";
  start_origin().route("/", "text/html", page_with(R"(
  await report({width: window.outerWidth});
  await bridge.invoke('quit_app');
)"));
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin())["width"], 1440);
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
}

}  // namespace
}  // namespace brelm
