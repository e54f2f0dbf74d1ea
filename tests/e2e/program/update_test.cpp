// Self-update end to end: the real program, installed at 0.3.0 in a folder of its own, hears of
// 0.4.0 from a loopback release server, installs the package the test built and signed with
// minisign, and restarts into it on the page it was on.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "program_fixture.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/support/scripted_server.hpp"
#include "tests/support/tar_package.hpp"

namespace brelm {
namespace {

using testing::ScriptedServer;
using Response = ScriptedServer::Response;

constexpr const char* kReleases = "http://releases.brelm.test";

// The page the user is on. At 0.3.0 it installs the update it hears of; a program that has
// restarted into another version asks to install again and reports what it finds. Either way the
// page quits the program once it has reported the outcome.
constexpr const char* kInboxScript = R"(
  const version = window.__BRELM_SHELL__.version;
  if (version === '0.3.0') {
    window.__brelmDesktopUpdate = async (notice) => {
      await report({step: 'notice', notice});
      const installed = await settle(bridge.invoke('install_update', {}));
      await report({step: 'install failed', version, installed});
      bridge.invoke('quit_app', {});
    };
    await report({step: 'ready', version});
  } else {
    const again = await settle(bridge.invoke('install_update', {}));
    await report({step: 'restarted', version, path: location.pathname, again});
    bridge.invoke('quit_app', {});
  }
)";

// Holds the release manifest back until the page has its update hook, so that the start-up check
// cannot end before the page listens.
class Gate {
 public:
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, kReportDeadline, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class SelfUpdate : public ProgramEndToEnd {
 protected:
  void SetUp() override {
    ProgramEndToEnd::SetUp();
    prefix_ = home_ / "prefix";
    std::filesystem::create_directories(prefix_ / "bin");
    std::filesystem::copy_file(BRELM_E2E_INSTALLED_PROGRAM, installed_program());
    std::filesystem::create_directories(home_ / "next" / "bin");
    std::filesystem::copy_file(BRELM_E2E_NEXT_PROGRAM, home_ / "next" / "bin" / "brelm");
    testing::pack_folder(package(), home_ / "next", "brelm");

    start_origin().route("/", "text/html", page_with("location.assign('/inbox/42');"));
    start_origin().route("/inbox/42", "text/html", page_with(kInboxScript));
    releases_.route(std::string(kReleases) + "/latest.json", [this](const auto&) {
      gate_.wait();
      return Response::json(fmt::format(
          R"({{"version":"v0.4.0","pub_date":"2026-01-01T00:00:00Z","platforms":{{"linux-x86_64":{{"url":"{}/brelm-0.4.0.tar.gz","signature":"{}"}}}}}})",
          kReleases, signature()));
    });
    releases_.route(std::string(kReleases) + "/brelm-0.4.0.tar.gz", Response::file(package()));
  }

  std::filesystem::path installed_program() const { return prefix_ / "bin" / "brelm"; }
  std::filesystem::path package() const { return home_ / "brelm-0.4.0.tar.gz"; }

  std::string signature() {
    const test_support::MinisignWorkbench::KeyPair key{
        .public_key = std::filesystem::path(BRELM_E2E_UPDATE_KEY) / "release.pub",
        .secret_key = std::filesystem::path(BRELM_E2E_UPDATE_KEY) / "release.key"};
    if (signature_.empty()) {
      signature_ = test_support::base64(
          test_support::read_file(minisign_.sign(key, package(), "timestamp:1\tversion:0.4.0")));
    }
    return signature_;
  }

  // The installed copy, with the release server as its proxy for the release host.
  std::unique_ptr<testing::RunningProgram> start_installed() {
    signature();
    return std::make_unique<testing::RunningProgram>(
        installed_program(), home_, std::vector<std::string>{},
        std::map<std::string, std::string>{{"http_proxy", releases_.url("")},
                                           {"no_proxy", "127.0.0.1,localhost"}});
  }

  // Opens the gate first, so that no answer is still held back when the server goes.
  void TearDown() override {
    gate_.open();
    ProgramEndToEnd::TearDown();
  }

  std::filesystem::path prefix_;
  Gate gate_;
  ScriptedServer releases_;
  test_support::MinisignWorkbench minisign_;
  std::string signature_;
};

TEST_F(SelfUpdate, InstallsTheAnnouncedReleaseAndRestartsIntoItOnTheSamePage) {
  const std::string next = test_support::read_file(BRELM_E2E_NEXT_PROGRAM);
  auto program = start_installed();

  EXPECT_EQ(wait_for_report(start_origin(), 1),
            json::parse(R"({"step":"ready","version":"0.3.0"})"));
  gate_.open();
  EXPECT_EQ(wait_for_report(start_origin(), 2),
            json::parse(R"({"step":"notice","notice":{"state":"available","version":"0.4.0"}})"));
  EXPECT_EQ(wait_for_report(start_origin(), 3),
            json::parse(R"({"step":"restarted","version":"0.4.0","path":"/inbox/42",
                            "again":{"ok":false,"error":"no update is waiting"}})"));
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  EXPECT_TRUE(test_support::read_file(installed_program()) == next);
  EXPECT_EQ(releases_.count(std::string(kReleases) + "/brelm-0.4.0.tar.gz"), 1U);
}

TEST_F(SelfUpdate, ATamperedPackageLeavesTheInstalledReleaseRunning) {
  signature();
  std::string bytes = test_support::read_file(package());
  bytes[bytes.size() / 2] ^= 1;
  test_support::write_file(package(), bytes);
  const std::string installed = test_support::read_file(installed_program());
  auto program = start_installed();

  EXPECT_EQ(wait_for_report(start_origin(), 1)["step"], "ready");
  gate_.open();
  EXPECT_EQ(wait_for_report(start_origin(), 2)["step"], "notice");
  EXPECT_EQ(wait_for_report(start_origin(), 3),
            json::parse(R"({"step":"install failed","version":"0.3.0",
                            "installed":{"ok":false,"error":"The signature verification failed"}})"));
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  EXPECT_TRUE(test_support::read_file(installed_program()) == installed);
}

}  // namespace
}  // namespace brelm
