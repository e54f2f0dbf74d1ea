// Self-update end to end: the real program, installed at 0.3.0 in a bundle of its own, hears of
// 0.4.0 from a loopback release server, installs the package the test built and signed with
// minisign, and restarts into it on the page it was on; or, when the program is not installed in a
// bundle of its own or the release is broken, refuses and runs on.

#include <gio/gio.h>
#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "program_fixture.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "tests/e2e/program/cmake_install.hpp"
#include "tests/e2e/program/process_table.hpp"
#include "tests/e2e/program/program_session.hpp"
#include "tests/support/bundle_folder.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/support/scripted_server.hpp"
#include "tests/support/tar_package.hpp"

namespace brelm {
namespace {

using testing::ScriptedServer;
using Response = ScriptedServer::Response;

constexpr const char* kReleases = "http://releases.brelm.test";
constexpr const char* kUpdateIdentifier = "app.brelm.desktop.e2e.update";

// The page the user is on. At 0.3.0 it installs the update it hears of; a program that has
// restarted into another version asks to install again and reports what it finds. Either way the
// page quits the program once it has reported the outcome and `mayQuit` answers, so that a test
// can look at the program first.
constexpr const char* kInboxScript = R"(
  const version = window.__BRELM_SHELL__.version;
  if (version === '0.3.0') {
    window.__brelmDesktopUpdate = async (notice) => {
      await report({step: 'notice', notice});
      const installed = await settle(bridge.invoke('install_update', {}));
      await report({step: 'install failed', version, installed});
      await fetch(mayQuit, {mode: 'no-cors'}).catch(() => {});
      bridge.invoke('quit_app', {});
    };
    await report({step: 'ready', version});
  } else {
    const again = await settle(bridge.invoke('install_update', {}));
    await report({step: 'restarted', version, path: location.pathname, again});
    await fetch(mayQuit, {mode: 'no-cors'}).catch(() => {});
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

// Whether `folder` is gone by the deadline, whoever removes it.
bool removed_by(const std::filesystem::path& folder, std::chrono::milliseconds deadline) {
  const file::UniqueFd watch(::inotify_init1(IN_CLOEXEC));
  if (!watch.valid()) return false;
  if (::inotify_add_watch(watch.get(), folder.c_str(), IN_DELETE_SELF) < 0) {
    return errno == ENOENT;
  }
  const auto give_up_at = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up_at - std::chrono::steady_clock::now());
    pollfd watched{.fd = watch.get(), .events = POLLIN, .revents = 0};
    if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      return !std::filesystem::exists(folder);
    }
    alignas(inotify_event) char events[4096];
    const ssize_t read = ::read(watch.get(), events, sizeof(events));
    for (ssize_t at = 0; at < read;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if ((event->mask & IN_DELETE_SELF) != 0) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

class SelfUpdate : public ProgramEndToEnd {
 protected:
  void SetUp() override {
    ProgramEndToEnd::SetUp();
    std::filesystem::create_directories(temporary_folder());
    install_bundle(prefix_);
    std::filesystem::create_directories(home_ / "next" / "bin");
    std::filesystem::copy_file(BRELM_E2E_NEXT_PROGRAM, home_ / "next" / "bin" / "brelm");
    testing::write_bundle_marker(home_ / "next", kUpdateIdentifier);

    start_origin().route("/", "text/html", page_with("location.assign('/inbox/42');"));
    releases_.route("/may-quit", [this](const auto&) {
      may_quit_.wait();
      return Response::json("{}");
    });
    start_origin().route(
        "/inbox/42", "text/html",
        page_with(fmt::format("const mayQuit = '{}';\n", releases_.url("/may-quit")) +
                  kInboxScript));
    releases_.route(std::string(kReleases) + "/latest.json", [this](const auto&) {
      gate_.wait();
      return Response::json(fmt::format(
          R"({{"version":"v0.4.0","pub_date":"2026-01-01T00:00:00Z","platforms":{{"linux-x86_64":{{"url":"{}/brelm-0.4.0.tar.gz","signature":"{}"}}}}}})",
          kReleases, signature()));
    });
    releases_.route(std::string(kReleases) + "/brelm-0.4.0.tar.gz", Response::file(package()));
  }

  // The program at 0.3.0 in `folder`, as `cmake --install --prefix <folder>` leaves it in a
  // folder of its own.
  static void install_bundle(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::copy_file(BRELM_E2E_INSTALLED_PROGRAM, folder / "bin" / "brelm");
    testing::write_bundle_marker(folder, kUpdateIdentifier);
  }

  std::filesystem::path installed_program() const { return prefix_ / "bin" / "brelm"; }
  // The bundle and its program as the running program names them, all links resolved.
  std::filesystem::path installed_bundle() const { return std::filesystem::canonical(prefix_); }
  std::filesystem::path named_program() const { return installed_bundle() / "bin" / "brelm"; }
  std::filesystem::path package() const { return home_ / "brelm-0.4.0.tar.gz"; }
  // The program's temporary folder, where its installs stage their work.
  std::filesystem::path temporary_folder() const { return home_ / "tmp"; }

  std::string signature() {
    const test_support::MinisignWorkbench::KeyPair key{
        .public_key = std::filesystem::path(BRELM_E2E_UPDATE_KEY) / "release.pub",
        .secret_key = std::filesystem::path(BRELM_E2E_UPDATE_KEY) / "release.key"};
    if (signature_.empty()) {
      testing::pack_folder(package(), home_ / "next", "brelm");
      signature_ = test_support::base64(
          test_support::read_file(minisign_.sign(key, package(), "timestamp:1\tversion:0.4.0")));
    }
    return signature_;
  }

  // The program installed at `program`, with the release server as its proxy for the release host.
  std::unique_ptr<testing::RunningProgram> start_installed(
      const std::vector<std::string>& arguments = {}) {
    return start_installed_at(installed_program(), arguments);
  }
  std::unique_ptr<testing::RunningProgram> start_installed_at(
      const std::filesystem::path& program, const std::vector<std::string>& arguments = {}) {
    signature();
    return std::make_unique<testing::RunningProgram>(
        program, home_, arguments,
        std::map<std::string, std::string>{{"http_proxy", releases_.url("")},
                                           {"no_proxy", "127.0.0.1,localhost"},
                                           {"TMPDIR", temporary_folder().string()}});
  }

  // The page's reports up to its refused install, which the same program makes, still running.
  void expect_refusal(const std::string& error) {
    EXPECT_EQ(wait_for_report(start_origin(), 1)["step"], "ready");
    gate_.open();
    EXPECT_EQ(wait_for_report(start_origin(), 2)["step"], "notice");
    EXPECT_EQ(wait_for_report(start_origin(), 3),
              json({{"step", "install failed"},
                    {"version", "0.3.0"},
                    {"installed", {{"ok", false}, {"error", error}}}}));
  }

  std::vector<std::filesystem::path> staging_folders() const {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(temporary_folder())) {
      folders.push_back(entry.path());
    }
    return folders;
  }

  // Opens the gates first, so that no answer is still held back when the server goes.
  void TearDown() override {
    gate_.open();
    may_quit_.open();
    ProgramEndToEnd::TearDown();
  }

  const std::filesystem::path prefix_ = home_ / "opt" / "brelm";
  Gate gate_;
  Gate may_quit_;
  ScriptedServer releases_;
  test_support::MinisignWorkbench minisign_;
  std::string signature_;
};

// Launched by a deep link, the program moves on to its inbox and installs from there: the new
// version is started by its path alone and opens the page that was saved, not the deep link again.
TEST_F(SelfUpdate, InstallsTheAnnouncedReleaseAndRestartsIntoItOnTheSavedPage) {
  start_origin().route("/", "text/html", page_with(""));
  start_origin().route("/deep/1", "text/html", page_with("location.assign('/inbox/42');"));
  const std::string next = test_support::read_file(BRELM_E2E_NEXT_PROGRAM);
  auto program = start_installed({"brelm://deep/1"});

  EXPECT_EQ(wait_for_report(start_origin(), 1),
            json::parse(R"({"step":"ready","version":"0.3.0"})"));
  gate_.open();
  EXPECT_EQ(wait_for_report(start_origin(), 2),
            json::parse(R"({"step":"notice","notice":{"state":"available","version":"0.4.0"}})"));
  EXPECT_EQ(wait_for_report(start_origin(), 3),
            json::parse(R"({"step":"restarted","version":"0.4.0","path":"/inbox/42",
                            "again":{"ok":false,"error":"no update is waiting"}})"));

  // The new program, as the session bus knows it while its page has not quit yet.
  const auto bus = shell::gtk::GObjectPtr<GDBusConnection>::adopt(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  const auto restarted = testing::program_on_the_bus(bus.get(), kUpdateIdentifier, kReportDeadline);
  ASSERT_TRUE(restarted);
  EXPECT_EQ(testing::command_line_of(restarted->pid),
            std::vector<std::string>{named_program().string()});
  // The old program's web engine processes ended with it, and were never the new one's children.
  EXPECT_EQ(testing::zombies_of(restarted->pid), std::vector<pid_t>{});
  // The previous version does not stay behind: the new program removes it once the old one has
  // ended, however far the old one got with it.
  for (const auto& staging : staging_folders()) {
    EXPECT_TRUE(removed_by(staging, kReportDeadline)) << staging;
  }
  may_quit_.open();

  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  EXPECT_TRUE(test_support::read_file(installed_program()) == next);
  EXPECT_EQ(releases_.count(std::string(kReleases) + "/brelm-0.4.0.tar.gz"), 1U);
  EXPECT_EQ(start_origin().requests_for("/deep/1").size(), 1U);
}

TEST_F(SelfUpdate, ATamperedPackageLeavesTheInstalledReleaseRunning) {
  signature();
  std::string bytes = test_support::read_file(package());
  bytes[bytes.size() / 2] ^= 1;
  test_support::write_file(package(), bytes);
  const std::string installed = test_support::read_file(installed_program());
  auto program = start_installed();

  expect_refusal("The signature verification failed");
  may_quit_.open();
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  EXPECT_TRUE(test_support::read_file(installed_program()) == installed);
}

// A folder where other programs keep files too: replacing it would delete them.
struct SharedFolder {
  std::string name;
  // Installs the program at 0.3.0 in `folder` and answers its path; others' files go there too.
  std::function<std::filesystem::path(const std::filesystem::path& folder)> install;
  std::string error;
};

class AFolderThatOthersShare : public SelfUpdate,
                               public ::testing::WithParamInterface<SharedFolder> {};

TEST_P(AFolderThatOthersShare, IsNeverReplaced) {
  const auto local = home_ / ".local";
  const auto program_path = GetParam().install(local);
  std::filesystem::create_directories(local / "share" / "otherapp");
  test_support::write_file(local / "share" / "otherapp" / "data.txt", "theirs");
  const std::string installed = test_support::read_file(program_path);
  auto program = start_installed_at(program_path);

  expect_refusal(GetParam().error);
  may_quit_.open();
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  EXPECT_EQ(releases_.count(std::string(kReleases) + "/brelm-0.4.0.tar.gz"), 0U);
  EXPECT_EQ(test_support::read_file(local / "share" / "otherapp" / "data.txt"), "theirs");
  EXPECT_TRUE(test_support::read_file(program_path) == installed);
}

INSTANTIATE_TEST_SUITE_P(
    Installs, AFolderThatOthersShare,
    ::testing::Values(
        // `cmake --install --prefix ~/.local` into a prefix that already holds others' files.
        SharedFolder{"AlreadySharedAtInstall",
                     [](const auto& local) {
                       std::filesystem::create_directories(local / "share" / "otherapp");
                       std::filesystem::create_directories(local / "bin");
                       std::filesystem::copy_file(BRELM_E2E_INSTALLED_PROGRAM,
                                                  local / "bin" / "brelm");
                       return local / "bin" / "brelm";
                     },
                     "this installation cannot update itself: update it the way it was "
                     "installed"},
        // The same into a new ~/.local, which becomes the program's bundle; another program
        // puts its files there later.
        SharedFolder{"NewAtInstallSharedLater",
                     [](const auto& local) {
                       EXPECT_TRUE(testing::cmake_install(local, "brelm-e2e-update"));
                       EXPECT_TRUE(std::filesystem::exists(
                           local / (std::string(kUpdateIdentifier) + ".bundle")));
                       return local / "bin" / "brelm-e2e-update-0.3.0";
                     },
                     "this installation cannot update itself: its folder holds what is not the "
                     "program's (share/otherapp/data.txt)"}),
    [](const auto& test) { return test.param.name; });

// A correctly signed release made wrongly: the installed bundle stays, and so does the program.
struct BrokenRelease {
  std::string name;
  std::function<void(const std::filesystem::path& next)> break_it;
  std::string error;
};

class ABrokenRelease : public SelfUpdate, public ::testing::WithParamInterface<BrokenRelease> {};

TEST_P(ABrokenRelease, IsRefusedBeforeItReplacesAnything) {
  GetParam().break_it(home_ / "next");
  const std::string installed = test_support::read_file(installed_program());
  auto program = start_installed();

  expect_refusal(GetParam().error);
  may_quit_.open();
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  EXPECT_TRUE(test_support::read_file(installed_program()) == installed);
  EXPECT_TRUE(staging_folders().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Releases, ABrokenRelease,
    ::testing::Values(
        BrokenRelease{"WithoutItsProgram",
                      [](const auto& next) {
                        std::filesystem::rename(next / "bin" / "brelm", next / "brelm");
                      },
                      "the update package has no program bin/brelm"},
        BrokenRelease{"WithAProgramThatIsNotExecutable",
                      [](const auto& next) {
                        std::filesystem::permissions(next / "bin" / "brelm",
                                                     std::filesystem::perms(0644));
                      },
                      "the update package's bin/brelm is not executable"},
        BrokenRelease{"WithoutTheMarker",
                      [](const auto& next) {
                        std::filesystem::remove(next /
                                                (std::string(kUpdateIdentifier) + ".bundle"));
                      },
                      "the update package is not a bundle of app.brelm.desktop.e2e.update: it has "
                      "no app.brelm.desktop.e2e.update.bundle"}),
    [](const auto& test) { return test.param.name; });

// The release's program is a program for this machine that ends at once, so the new version never
// runs: the previous bundle goes back in place, the running program takes its single-instance name
// back and the page hears why.
TEST_F(SelfUpdate, ANewProgramThatCannotStartGivesWayToThePreviousOne) {
  std::filesystem::remove(home_ / "next" / "bin" / "brelm");
  std::filesystem::copy_file("/usr/bin/true", home_ / "next" / "bin" / "brelm");
  const std::string installed = test_support::read_file(installed_program());
  auto program = start_installed();

  expect_refusal(
      fmt::format("the new version could not start, so the previous version was put back: {} "
                  "ended with exit code 0 before it was running",
                  named_program().string()));
  const auto bus = shell::gtk::GObjectPtr<GDBusConnection>::adopt(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  const auto owner = testing::program_on_the_bus(bus.get(), kUpdateIdentifier, kReportDeadline);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->pid, program->pid());
  may_quit_.open();
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  EXPECT_TRUE(test_support::read_file(installed_program()) == installed);
  EXPECT_TRUE(staging_folders().empty());
}

// An install that was cut short, or one that finished, leaves its staging folder behind; the next
// start removes it.
TEST_F(SelfUpdate, AStaleStagingFolderIsRemovedAtTheNextStart) {
  const auto stale = temporary_folder() / (std::string(kUpdateIdentifier) + "-update-a1b2c3");
  std::filesystem::create_directories(stale / "previous" / "bin");
  test_support::write_file(stale / "bundle", installed_bundle().string());
  test_support::write_file(stale / "previous" / "bin" / "brelm", "the previous version");
  auto program = start_installed();

  EXPECT_TRUE(removed_by(stale, kReportDeadline));
  EXPECT_EQ(wait_for_report(start_origin(), 1)["step"], "ready");
}

}  // namespace
}  // namespace brelm
