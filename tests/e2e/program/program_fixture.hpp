#pragma once

// The real program under a virtual display, against web apps served on 127.0.0.1. Pages report what
// they saw by posting JSON to their server's /report; the tests wait on those reports, and on what
// the observer module reports from inside the program (page loads, windows).

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/e2e/program/running_program.hpp"
#include "tests/support/loopback_http_server.hpp"
#include "tests/support/reserved_port.hpp"
#include "tests/support/temporary_folder.hpp"

namespace brelm {

using nlohmann::json;
using testing::LoopbackHttpServer;
using testing::RunningProgram;

// Only for a test that fails: every wait ends at its event, which a loaded machine may take minutes
// to reach.
inline constexpr auto kReportDeadline = std::chrono::minutes(3);
inline constexpr const char* kIdentifier = "app.brelm.desktop.e2e";

// A page whose script can use `bridge`, `settle(promise)` (gives {ok, value} or {ok, error}) and
// `report(facts)`.
inline std::string page_with(const std::string& script) {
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

// Every program a test starts, directly or through start_program(), inherits this process's
// environment, which the fixture points at the test's own start address and observer.
class ProgramEndToEnd : public ::testing::Test {
 protected:
  ProgramEndToEnd() {
    observer_.route("/loaded", kNoContent);
    observer_.route("/mapped", kNoContent);
    observer_.route("/hidden", kNoContent);
    observer_.route("/engine-print", kNoContent);
    ::setenv("BRELM_E2E_START_ADDRESS", start_origin_->url("/").c_str(), 1);
    ::setenv("BRELM_E2E_OBSERVER", std::to_string(observer_.port()).c_str(), 1);
    ::setenv("GTK_MODULES", BRELM_E2E_OBSERVER_MODULE, 1);
  }
  // Every program started here has ended, with all its processes, by now: nothing writes under
  // the folder any more.
  void TearDown() override {
    const std::error_code failed = home_folder_.remove();
    EXPECT_FALSE(failed) << "could not remove " << home_ << ": " << failed.message();
  }

  std::unique_ptr<RunningProgram> start_program(
      const std::vector<std::string>& arguments = {},
      const std::map<std::string, std::string>& extra_environment = {}) {
    return std::make_unique<RunningProgram>(BRELM_E2E_PROGRAM, home_, arguments, extra_environment);
  }

  // The count-th report that reached `server`.
  static json wait_for_report(const LoopbackHttpServer& server, std::size_t count = 1) {
    return wait_for_post(server, "/report", count);
  }

  // The body of the count-th POST to `path`, as JSON when it is JSON, else as a JSON string.
  static json wait_for_post(const LoopbackHttpServer& server, const std::string& path,
                            std::size_t count = 1) {
    const auto request = server.wait_for_request(path, kReportDeadline, count);
    if (!request) {
      ADD_FAILURE() << "no request " << count << " for " << server.url(path);
      return json();
    }
    return json::accept(request->body) ? json::parse(request->body) : json(request->body);
  }

  // Waits until the program's window has finished loading a page whose address starts with
  // `prefix`, at any time since the test began.
  void wait_for_loaded_page(std::string_view prefix) {
    wait_for_observed("/loaded", prefix, 1,
                      [prefix](const std::string& address) { return address.starts_with(prefix); });
  }

  // Waits until the program has shown a window titled `title` for the count-th time.
  void wait_for_window(std::string_view title, std::size_t count = 1) {
    wait_for_observed("/mapped", title, count,
                      [title](const std::string& shown) { return shown == title; });
  }

  // Waits until the program has hidden a window titled `title` for the count-th time (the window
  // manager can take a window off the screen without this).
  void wait_for_window_hidden(std::string_view title, std::size_t count = 1) {
    wait_for_observed("/hidden", title, count,
                      [title](const std::string& hidden) { return hidden == title; });
  }

  // The pages whose printing the web engine started by itself, not at the program's request; in
  // order with what the wait_for_…() calls above saw.
  std::vector<std::string> pages_the_engine_printed() const {
    std::vector<std::string> pages;
    for (const auto& request : observer_.requests_for("/engine-print"))
      pages.push_back(request.body);
    return pages;
  }

  std::filesystem::path window_state_file() const {
    return home_ / "config" / kIdentifier / ".window-state.json";
  }

  // The web app at the program's start address. Tests of the offline screen take it down and
  // bring it back on the same port, which nothing else can take meanwhile. A server brought back
  // serves the routes it had when it went down from its first connection on (routes added after
  // it is back may come too late for a page that was waiting for it), and has no requests yet.
  LoopbackHttpServer& start_origin() { return *start_origin_; }
  void take_start_origin_down() {
    routes_while_down_ = start_origin_->routes();
    start_origin_.reset();
  }
  LoopbackHttpServer& bring_start_origin_back() {
    start_origin_.emplace(start_origin_options(), std::exchange(routes_while_down_, {}));
    return *start_origin_;
  }

  testing::TemporaryFolder home_folder_{testing::current_test_prefix("brelm-e2e")};
  const std::filesystem::path home_ = home_folder_.path();

 private:
  inline static const LoopbackHttpServer::Response kNoContent{
      .status = 204, .content_type = "text/plain", .body = {}, .headers = {}};

  LoopbackHttpServer::Options start_origin_options() const {
    return {.address = start_port_.address(), .port = start_port_.port()};
  }

  // Waits for the count-th report to `path` that `matches`.
  void wait_for_observed(const std::string& path, std::string_view wanted, std::size_t count,
                         const std::function<bool(const std::string&)>& matches) {
    for (std::size_t nth = 1, matched = 0; matched < count; ++nth) {
      const auto request = observer_.wait_for_request(path, kReportDeadline, nth);
      if (!request) {
        ADD_FAILURE() << "the program reported \"" << wanted << "\" to " << path << " " << matched
                      << " times, not " << count;
        return;
      }
      if (matches(request->body)) ++matched;
    }
  }

  testing::ReservedPort start_port_;
  std::optional<LoopbackHttpServer> start_origin_{std::in_place, start_origin_options()};
  std::map<std::string, LoopbackHttpServer::Response> routes_while_down_;
  LoopbackHttpServer observer_;
};

}  // namespace brelm
