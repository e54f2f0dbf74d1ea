// The real program under a virtual display, against web apps served on 127.0.0.1. Pages report what
// they saw by posting JSON to their server's /report; the tests wait on those reports.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/program/running_program.hpp"
#include "tests/support/loopback_http_server.hpp"

namespace brelm {
namespace {

using nlohmann::json;
using testing::LoopbackHttpServer;
using testing::RunningProgram;

constexpr auto kReportDeadline = std::chrono::seconds(60);
constexpr const char* kIdentifier = "app.brelm.desktop.e2e";

// Wraps a script in a page that first gathers a few facts every test wants.
std::string page_with(const std::string& script) {
  return fmt::format(R"(<!doctype html><html><head><meta charset="utf-8"><title>e2e</title></head>
<body><h1>end-to-end</h1><script>
const bridge = window.__brelmBridge;
const settle = (promise) => promise.then((value) => ({{ok: true, value}}),
                                        (error) => ({{ok: false, error: String(error)}}));
const report = (facts) => fetch('/report', {{method: 'POST', body: JSON.stringify(facts)}});
(async () => {{
{}
}})();
</script></body></html>)",
                     script);
}

class ProgramEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() /
            fmt::format("brelm-e2e-{}",
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::unique_ptr<RunningProgram> start_program() {
    return std::make_unique<RunningProgram>(BRELM_E2E_PROGRAM, home_);
  }

  static json wait_for_report(const LoopbackHttpServer& server, std::size_t count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + kReportDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto reports = server.requests_for("/report");
      if (reports.size() >= count) return json::parse(reports[count - 1].body);
      server.wait_for_request("/report", std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << "no report " << count << " from " << server.url("/");
    return json();
  }

  std::filesystem::path window_state_file() const {
    return home_ / "config" / kIdentifier / ".window-state.json";
  }

  std::filesystem::path home_;
  LoopbackHttpServer start_origin_{{.address = "127.0.0.1", .port = BRELM_E2E_PORT}};
};

TEST_F(ProgramEndToEnd, OpensTheStartPageWhoseCommandsReachTheProgram) {
  start_origin_.route("/", "text/html", page_with(R"(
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
      {cmd: 'set_badge', key: 'not-the-key', args: {count: 1}});
  await report(facts);
)"));
  const auto program = start_program();
  const json facts = wait_for_report(start_origin_);
  EXPECT_EQ(facts["path"], "/");
  EXPECT_EQ(facts["version"], "0.3.0");
  EXPECT_EQ(facts["commands"], json::parse(R"(["print_page","open_url","set_badge","quit_app",
                                                 "set_menu","install_update"])"));
  EXPECT_EQ(facts["badge"]["error"],
            "invalid args `count` for command `set_badge`: invalid type: string \"five\", "
            "expected i64");
  EXPECT_EQ(facts["cleared"], json::parse(R"({"ok": true, "value": null})"));
  EXPECT_EQ(facts["notGranted"]["error"], "Command plugin:opener|open_url not allowed by ACL");
  EXPECT_EQ(facts["wrongCase"]["error"], "Command Set_badge not allowed by ACL");
  // The shell never answers a call without the key: the bridge would leave its promise pending.
  EXPECT_EQ(facts["keyless"], json::parse(R"({"pending": true})"));
}

TEST_F(ProgramEndToEnd, RefusesCommandsToPagesOfAnotherOrigin) {
  LoopbackHttpServer other_origin({.address = "127.0.0.2", .port = BRELM_E2E_PORT});
  start_origin_.route("/", "text/html",
                      page_with(fmt::format("location.href = '{}';", other_origin.url("/other"))));
  other_origin.route("/other", "text/html", page_with(R"(
  await report({
    origin: location.origin,
    shell: typeof window.__BRELM_SHELL__,
    setMenu: await settle(bridge.invoke('set_menu', {menus: []})),
    quit: await settle(bridge.invoke('quit_app')),
  });
)"));
  const auto program = start_program();
  const json facts = wait_for_report(other_origin);
  EXPECT_EQ(facts["origin"], fmt::format("http://127.0.0.2:{}", BRELM_E2E_PORT));
  EXPECT_EQ(facts["shell"], "object");
  EXPECT_EQ(facts["setMenu"]["error"], "Command set_menu not allowed by ACL");
  EXPECT_EQ(facts["quit"]["error"], "Command quit_app not allowed by ACL");
}

TEST_F(ProgramEndToEnd, WindowGeometrySurvivesARestart) {
  start_origin_.route("/", "text/html", page_with(R"(
  await report({width: window.outerWidth, height: window.outerHeight});
  await bridge.invoke('quit_app');
)"));
  {
    const auto program = start_program();
    const json facts = wait_for_report(start_origin_);
    EXPECT_EQ(facts["width"], 1440);
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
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
    const json facts = wait_for_report(start_origin_, 2);
    EXPECT_EQ(facts["width"], 1200);
    EXPECT_EQ(facts["height"], 760);
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
  const json saved = json::parse(std::ifstream(window_state_file()));
  EXPECT_EQ(saved["main"]["width"], 1200);
  EXPECT_EQ(saved["main"]["x"], 40);
}

TEST_F(ProgramEndToEnd, ACorruptWindowStateFileIsIgnored) {
  std::filesystem::create_directories(window_state_file().parent_path());
  std::ofstream(window_state_file()) << "{ not json";
  start_origin_.route("/", "text/html", page_with(R"(
  await report({width: window.outerWidth});
  await bridge.invoke('quit_app');
)"));
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin_)["width"], 1440);
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
}

}  // namespace
}  // namespace brelm
