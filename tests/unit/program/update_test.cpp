// The update check and its notices, and install_update, on the headless backend against a
// loopback release server, with a package signed by the real minisign tool.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "shell/headless/headless_backend.hpp"
#include "src/app/run.hpp"
#include "src/config/app_config.hpp"
#include "src/process/updater_switch.hpp"
#include "src/updates/pending_update.hpp"
#include "src/updates/update_check.hpp"
#include "tests/support/bundle_folder.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/support/scripted_server.hpp"
#include "tests/support/tar_package.hpp"
#include "tests/support/temporary_folder.hpp"

namespace brelm {
namespace {

using shell::headless::PageAnswer;
using shell::headless::PageCall;
using test_support::base64;
using test_support::read_file;
using test_support::write_file;
using testing::program_for_this_machine;
using testing::ScriptedServer;
using Response = ScriptedServer::Response;

// Builds the exact script the program evaluates for a notice; the typeof guard keeps a page
// without the hook from throwing, and notified() matches this text character for character, so the
// notice JSON must be spelled as the program writes it.
std::string notice_script(const std::string& notice) {
  return "typeof window.__brelmDesktopUpdate === 'function' && window.__brelmDesktopUpdate(" +
         notice + ")";
}

// The prefix's .bundle entry that NeverReplacesAFolderThatIsNotItsOwnBundle removes is named after
// this identifier.
constexpr std::string_view kIdentifier = "app.brelm.desktop.test";

// The program with updates switched on, its release manifest on a loopback server, installed in a
// bundle of its own (prefix/bin/brelm). Setup runs without the start-up check unless a test asks
// for it, so that each check is the test's own.
class UpdateTest : public ::testing::Test {
 protected:
  // Installs 0.3.0 as the running copy and drops any update left waiting by an earlier test, so
  // "no update is waiting" answers depend on this test alone.
  void SetUp() override {
    testing::write_bundle(root_ / "prefix", kIdentifier, "brelm",
                          program_for_this_machine("0.3.0"));
    (void)take_pending_update();
    key_ = minisign_.generate_key_pair("release");
    set_updater_enabled(true);
  }

  void TearDown() override {
    // Turned off so later suites build their app without the updater component.
    set_updater_enabled(false);
    (void)take_pending_update();
  }

  void start(bool with_startup_check = false) {
    config::AppContext context = config::build_context({});
    auto& updater = context.config.plugins.at("updater");
    // The manifest endpoint is this test's loopback server, and the key is the generated public
    // key file's contents in base64.
    updater["endpoints"] = nlohmann::json::array({server_.url("/latest.json")});
    updater["pubkey"] = base64(read_file(key_.public_key));
    auto backend = std::make_unique<shell::headless::HeadlessBackend>(
        shell::headless::HeadlessOptions{.data_home = root_ / "data",
                                         .config_home = root_ / "config",
                                         .executable = root_ / "prefix" / "bin" / "brelm"});
    // Non-owning pointer taken before ownership moves into the app; it stays valid while app_
    // holds the app.
    backend_ = backend.get();
    auto app = make_app_builder().build(std::move(context), std::move(backend));
    ASSERT_TRUE(app) << app.error().message;
    app_.emplace(*std::move(app));
    // Only signal_loop_ready sees the caller's choice; the switch goes back on afterwards so
    // manual checks and installs still work.
    set_updater_enabled(with_startup_check);
    backend_->signal_loop_ready();
    set_updater_enabled(true);
  }

  // fmt's doubled braces give literal braces; signature_ is read at call time, so serve_release
  // sets it before announcing.
  void announce(const std::string& version, const std::string& package_path) {
    server_.route("/latest.json",
                  Response::json(fmt::format(R"({{"version":"{}","url":"{}","signature":"{}"}})",
                                             version, server_.url(package_path), signature_)));
  }

  // Runs a check to its end on this thread, then the notices it posted.
  void check(bool manual) {
    run_update_check(*app_, manual);
    backend_->run_pending();
  }

  const std::vector<std::string>& scripts() const {
    return backend_->window("main")->evaluated_scripts;
  }
  bool notified(const std::string& notice) const {
    return std::ranges::find(scripts(), notice_script(notice)) != scripts().end();
  }

  // Sends install_update as the page at /projects/42 would and blocks for the reply; an unanswered
  // call is recorded as a failure and yields a default PageAnswer.
  PageAnswer install_update() {
    auto outcome = backend_->invoke(PageCall{.command = "install_update",
                                             .args = shell::JsonArgs(nlohmann::json::object()),
                                             .page = "https://app.example.com/projects/42"});
    const auto answer = outcome.wait();
    EXPECT_TRUE(answer) << "install_update was not answered";
    return answer.value_or(PageAnswer{});
  }

  // Declared before root_ so it exists when root_ is initialised from it.
  testing::TemporaryFolder root_folder_{testing::current_test_prefix("brelm-unit")};
  const std::filesystem::path root_ = root_folder_.path();
  ScriptedServer server_;
  test_support::MinisignWorkbench minisign_;
  test_support::MinisignWorkbench::KeyPair key_;
  std::string signature_ = "c2ln";
  shell::headless::HeadlessBackend* backend_ = nullptr;
  // Empty until start() builds the app; declared last, so it is destroyed before the server and
  // key it used.
  std::optional<shell::App> app_;
};

// The manifest says v0.4.0 but the notice carries 0.4.0; the check runs on its own, so the loop is
// pumped until the notice arrives.
TEST_F(UpdateTest, TheStartUpCheckAnnouncesANewerRelease) {
  announce("v0.4.0", "/package.tar.gz");
  start(/*with_startup_check=*/true);
  ASSERT_TRUE(backend_->run_until([&] {
    return !scripts().empty() && notified(R"({"state":"available","version":"0.4.0"})");
  }));
  const auto request = server_.requests().front();
  EXPECT_EQ(request.route, "/latest.json");
}

// A newer release is announced either way; an equal version is reported as current and a 404 as
// failed only on a manual check, while a failure is logged to stderr either way.
TEST_F(UpdateTest, OnlyAManualCheckTellsOfNoUpdateOrAFailure) {
  struct Case {
    std::optional<std::string> version;  // none: the endpoint answers 404
    bool manual;
    std::optional<std::string> notice;
    std::string standard_error;
  };
  const std::vector<Case> cases{
      {"0.4.0", false, R"({"state":"available","version":"0.4.0"})", ""},
      {"0.4.0", true, R"({"state":"available","version":"0.4.0"})", ""},
      {"0.3.0", false, std::nullopt, ""},
      {"0.3.0", true, R"({"state":"current","version":null})", ""},
      {std::nullopt, false, std::nullopt,
       "update check failed: Could not fetch a valid release JSON from the remote\n"},
      {std::nullopt, true, R"({"state":"failed","version":null})",
       "update check failed: Could not fetch a valid release JSON from the remote\n"},
  };
  start();
  for (const Case& test : cases) {
    if (test.version) {
      announce(*test.version, "/package.tar.gz");
    } else {
      server_.route("/latest.json", Response::with_status(404, "Not Found"));
    }
    // One app serves the whole table, so only scripts added from here on belong to this case.
    const std::size_t before = scripts().size();
    ::testing::internal::CaptureStderr();
    check(test.manual);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), test.standard_error);
    const std::vector<std::string> sent(scripts().begin() + static_cast<std::ptrdiff_t>(before),
                                        scripts().end());
    EXPECT_EQ(sent, test.notice ? std::vector<std::string>{notice_script(*test.notice)}
                                : std::vector<std::string>{})
        << test.version.value_or("404") << (test.manual ? " manual" : " at start-up");
  }
}

// The manual check's 0.5.0 replaces the waiting 0.4.0, so only the second package is fetched; no
// route serves it, and the 404 fails the install and uses the update up.
TEST_F(UpdateTest, ALaterUpdateReplacesTheWaitingOneAndAnInstallUsesItUp) {
  start();
  announce("0.4.0", "/first.tar.gz");
  check(false);
  announce("0.5.0", "/second.tar.gz");
  check(true);
  EXPECT_TRUE(notified(R"({"state":"available","version":"0.5.0"})"));

  const PageAnswer answer = install_update();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "`Download request failed with status: 404 Not Found`");
  EXPECT_EQ(server_.count("/second.tar.gz"), 1U);
  EXPECT_EQ(server_.count("/first.tar.gz"), 0U);
  EXPECT_EQ(install_update().value, "no update is waiting");
}

// A second call while the first installs finds the update taken. A check can bring a newer one
// meanwhile: a second install is then refused and leaves it waiting for when the first has failed.
TEST_F(UpdateTest, ASecondInstallWhileOneRunsFindsNoUpdateUnlessACheckBroughtOne) {
  start();
  // The package route blocks its request: downloading marks that the first install reached the
  // download, and released holds it there while the other calls are made.
  std::promise<void> downloading;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  server_.route("/first.tar.gz", [&](const ScriptedServer::Request&) {
    downloading.set_value();
    released.wait();
    return Response::with_status(404, "Not Found");
  });
  announce("0.4.0", "/first.tar.gz");
  check(true);
  auto first = backend_->invoke(PageCall{.command = "install_update",
                                         .args = shell::JsonArgs(nlohmann::json::object()),
                                         .page = "https://app.example.com/projects/42"});
  downloading.get_future().wait();
  EXPECT_EQ(install_update().value, "no update is waiting");

  announce("0.5.0", "/second.tar.gz");
  check(true);
  const PageAnswer second = install_update();
  // Released only after the second call is answered, so that call meets the first install still
  // running; without it first.wait() would never return.
  release.set_value();
  EXPECT_EQ(second.value, "an update is already being installed");
  const auto first_answer = first.wait();
  ASSERT_TRUE(first_answer);
  EXPECT_EQ(first_answer->value, "`Download request failed with status: 404 Not Found`");

  // The 0.5.0 refused earlier was left waiting, so this call installs it and fails on its own 404.
  EXPECT_EQ(install_update().value, "`Download request failed with status: 404 Not Found`");
  EXPECT_EQ(server_.count("/second.tar.gz"), 1U);
}

TEST_F(UpdateTest, SwitchedOffNothingHappens) {
  // With the switch off the builder lists opener first, not updater.
  set_updater_enabled(false);
  const auto builder = make_app_builder();
  EXPECT_EQ(builder.components().front().name, "opener");
  start();
  // start() leaves the switch on, so it is turned off again before the check.
  set_updater_enabled(false);
  announce("0.4.0", "/package.tar.gz");
  ::testing::internal::CaptureStderr();
  spawn_update_check(*app_, true);  // starts nothing, so nothing can arrive later
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(install_update().value, "no update is waiting");
  set_updater_enabled(true);
  EXPECT_EQ(make_app_builder().components().front().name, "updater");
}

// Installed with `cmake --install --prefix ~/.local`: the prefix holds other programs' files.
TEST_F(UpdateTest, NeverReplacesAFolderThatIsNotItsOwnBundle) {
  // Without the identifier's .bundle entry the prefix no longer marks itself as the program's
  // bundle, and other programs' folders sit beside it.
  std::filesystem::remove(root_ / "prefix" / "app.brelm.desktop.test.bundle");
  std::filesystem::create_directories(root_ / "prefix" / "share" / "otherapp");
  std::filesystem::create_directories(root_ / "prefix" / "state" / "otherapp");
  write_file(root_ / "prefix" / "share" / "otherapp" / "data", "theirs");
  write_file(root_ / "prefix" / "state" / "otherapp" / "history", "theirs");
  start();
  announce("0.4.0", "/package.tar.gz");
  check(false);
  // Refused before any download: neither the program nor the other program's files change.
  EXPECT_EQ(install_update().value,
            "this installation cannot update itself: update it the way it was installed");
  EXPECT_EQ(server_.count("/package.tar.gz"), 0U);
  EXPECT_EQ(read_file(root_ / "prefix" / "bin" / "brelm"), program_for_this_machine("0.3.0"));
  EXPECT_EQ(read_file(root_ / "prefix" / "share" / "otherapp" / "data"), "theirs");
  EXPECT_EQ(read_file(root_ / "prefix" / "state" / "otherapp" / "history"), "theirs");
  // A failed install has used the update up, as any other failure does.
  EXPECT_EQ(install_update().value, "no update is waiting");
}

class InstallTest : public UpdateTest {
 protected:
  // The release 0.4.0 of the program, announced and served; the page is on /projects/42.
  void serve_release() {
    testing::write_bundle(root_ / "new", kIdentifier, "brelm", program_for_this_machine("0.4.0"));
    testing::pack_folder(root_ / "package.tar.gz", root_ / "new", "brelm");
    // The trusted comment carries the version, and the manifest's signature is the signature
    // file's contents in base64.
    signature_ = base64(
        read_file(minisign_.sign(key_, root_ / "package.tar.gz", "timestamp:1\tversion:0.4.0")));
    server_.route("/package.tar.gz", Response::file(root_ / "package.tar.gz"));
    announce("0.4.0", "/package.tar.gz");
    start();
    // A start-up check, silent unless it finds a release, leaves 0.4.0 waiting for invoke_install.
    check(false);
    // The start-up probe cannot reach the test's home address: its offline screen must not take
    // the page's place while the loop runs.
    backend_->set_failure(shell::headless::Operation::Navigate, "no offline screen in this test");
    backend_->load_page("main", *url::Url::parse("https://app.example.com/projects/42"));
  }

  // Unlike install_update() this returns at once, so the test can drive the loop while the install
  // works.
  shell::headless::CallOutcome invoke_install() {
    return backend_->invoke(PageCall{.command = "install_update",
                                     .args = shell::JsonArgs(nlohmann::json::object()),
                                     .page = "https://app.example.com/projects/42"});
  }

  std::string installed_program() const { return read_file(root_ / "prefix" / "bin" / "brelm"); }
  std::string last_page() const {
    return read_file(root_ / "data" / app_->context().config.identifier / "last-page.txt");
  }
};

// A failed relaunch puts 0.3.0 back, keeps this process running and answers with the relaunch
// error; the last page was already saved and the update is used up.
TEST_F(InstallTest, WhenTheNewVersionCannotStartThePreviousOneGoesBackAndRunsOn) {
  serve_release();
  backend_->set_failure(shell::headless::Operation::Relaunch,
                        "/opt/brelm/bin/brelm ended with exit code 127 before it was running");
  auto outcome = invoke_install();
  // The install finishes through work on the loop, so the loop runs until the call is answered or
  // a minute passes.
  ASSERT_TRUE(backend_->run_until([&] { return outcome.answered(); }, std::chrono::minutes(1)));

  EXPECT_EQ(outcome.answer()->value,
            "the new version could not start, so the previous version was put back: "
            "/opt/brelm/bin/brelm ended with exit code 127 before it was running");
  EXPECT_EQ(backend_->relaunches(), 1);
  EXPECT_FALSE(backend_->exit_requested());
  EXPECT_EQ(installed_program(), program_for_this_machine("0.3.0"));
  EXPECT_EQ(last_page(), "/projects/42");
  EXPECT_EQ(install_update().value, "no update is waiting");
}

// Last of all: once an install has succeeded, no other may start in this process, which is ending.
TEST_F(InstallTest, InstallsTheUpdateSavesTheLastPageAndRestarts) {
  serve_release();
  auto outcome = invoke_install();
  EXPECT_EQ(shell::run_until_exit(*app_, nullptr), 0);  // until the new program runs

  EXPECT_EQ(backend_->relaunches(), 1);
  // The binary is now the 0.4.0 build, and the page path without its origin was saved for the
  // restarted program.
  EXPECT_EQ(installed_program(), program_for_this_machine("0.4.0"));
  EXPECT_EQ(last_page(), "/projects/42");
  EXPECT_FALSE(outcome.wait());  // the page's call stays unanswered while the program restarts
}

}  // namespace
}  // namespace brelm
