#pragma once

// The real program under a virtual display, against web apps served on 127.0.0.1. Pages report what
// they saw by posting JSON to their server's /report; the tests wait on those reports.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/e2e/program/running_program.hpp"
#include "tests/support/loopback_http_server.hpp"

namespace brelm {

using nlohmann::json;
using testing::LoopbackHttpServer;
using testing::RunningProgram;

inline constexpr auto kReportDeadline = std::chrono::seconds(60);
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

  std::filesystem::path window_state_file() const {
    return home_ / "config" / kIdentifier / ".window-state.json";
  }

  // The web app at the program's start address. Tests of the offline screen take it down and
  // bring it back; a server brought back has no routes until the test adds them again.
  LoopbackHttpServer& start_origin() { return *start_origin_; }
  void take_start_origin_down() { start_origin_.reset(); }
  LoopbackHttpServer& bring_start_origin_back() {
    start_origin_.emplace(start_origin_options());
    return *start_origin_;
  }

  std::filesystem::path home_;

 private:
  static LoopbackHttpServer::Options start_origin_options() {
    return {.address = "127.0.0.1", .port = BRELM_E2E_PORT};
  }
  std::optional<LoopbackHttpServer> start_origin_{std::in_place, start_origin_options()};
};

}  // namespace brelm
