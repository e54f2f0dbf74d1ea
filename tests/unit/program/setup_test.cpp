/*
 * Drives program start-up on the headless backend through ProgramTest's start() and backend(),
 * then checks what setup leaves behind: the main window's address, width and scripts, the
 * navigation and new-window hooks, the menu and Dock connections, and the page the window opens
 * on. The action handler and the delegate's class are process-wide, so the tests that depend on
 * their state run in death-test children that start clean. Tests that must arrange the delegate,
 * the remembered-page file or the thread limits do so before calling start().
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "no_new_threads.hpp"
#include "platform/appkit/application_delegate.hpp"
#include "program_fixture.hpp"
#include "src/page/page_scripts.hpp"
#include "src/process/action_handler.hpp"

namespace brelm {
namespace {

// std::get throws std::bad_variant_access if the config's url holds any alternative other than
// url::Url, which fails the calling test.
std::string start_address(const shell::headless::WindowRecord& window) {
  return std::get<url::Url>(window.spec.config.url).href();
}

TEST_F(ProgramTest, SetupBuildsMainWithItsScriptsInOrder) {
  start();
  const auto* main = backend().window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(start_address(*main), "https://app.example.com/");
  EXPECT_EQ(main->spec.config.width, 1440);
  const auto& scripts = main->spec.init_scripts;
  // Guards the subtraction below: with fewer than three scripts, size() - 3 would wrap around as
  // an unsigned value and index far out of range.
  ASSERT_GE(scripts.size(), 3U);
  // The shell's own page support comes first; the program's three scripts follow, in this order.
  const std::size_t first = scripts.size() - 3;
  // The shell-object script is built from the package version, so the expected text is built the
  // same way.
  EXPECT_EQ(scripts[first], shell_object_script(app().context().package_info.version));
  EXPECT_EQ(scripts[first + 1], LINK_SCRIPT());
  EXPECT_EQ(scripts[first + 2], CONTEXT_MENU_SCRIPT());
}

// Navigation is decided by scheme alone: web, about, data and blob addresses stay in the page
// whatever host they name, and every other scheme is refused.
TEST_F(ProgramTest, HooksKeepNavigationByScheme) {
  start();
  for (const char* allowed : {"https://elsewhere.example/", "http://x.example/", "about:blank",
                              "data:text/html,hi", "blob:https://app.example.com/1"}) {
    EXPECT_TRUE(backend().ask_navigation("main", *url::Url::parse(allowed))) << allowed;
  }
  for (const char* refused : {"file:///etc/passwd", "javascript:void(0)", "brelm://inbox",
                              "mailto:a@example.com", "tel:+1555"}) {
    EXPECT_FALSE(backend().ask_navigation("main", *url::Url::parse(refused))) << refused;
  }
  // Of the refused addresses only mailto and tel reach the system opener; file, javascript and the
  // brelm scheme go nowhere.
  EXPECT_EQ(backend().opened_addresses(),
            (std::vector<std::string>{"mailto:a@example.com", "tel:+1555"}));
}

// Every new-window request is denied, but the address is still routed: the app's own origin loads
// in main, another web origin goes to the system opener, and ftp goes nowhere.
TEST_F(ProgramTest, NewWindowsNeverOpen) {
  start();
  using shell::NewWindowResponse;
  EXPECT_EQ(backend().ask_new_window("main", *url::Url::parse("https://app.example.com:443/p")),
            NewWindowResponse::Deny);
  EXPECT_EQ(backend().ask_new_window("main", *url::Url::parse("https://other.example/")),
            NewWindowResponse::Deny);
  EXPECT_EQ(backend().ask_new_window("main", *url::Url::parse("ftp://files.example/")),
            NewWindowResponse::Deny);
  const auto* main = backend().window("main");
  ASSERT_EQ(main->navigations.size(), 1U);
  // The recorded address has no :443, and the explicit default port did not stop it counting as
  // the app's own origin.
  EXPECT_EQ(main->navigations[0].href(), "https://app.example.com/p");
  EXPECT_EQ(backend().opened_addresses(), std::vector<std::string>{"https://other.example/"});
  EXPECT_EQ(backend().window_labels(), std::vector<std::string>{"main"});
}

TEST_F(ProgramTest, SetupConnectsTheMenuActionsAndTheDockMenu) {
  start();
  ASSERT_TRUE(backend().click_menu_item("zoom_in"));
  EXPECT_EQ(backend().window("main")->zoom_requests.size(), 1U) << "the menu-event listener acts";
  // Setup both stores the process-wide action handler and adds applicationDockMenu: to the
  // delegate's class, so the system can ask the delegate for the Dock menu.
  EXPECT_NE(action_handler(), nullptr);
  const objc::id delegate =
      objc::msg_send<objc::id>(appkit::shared_application(), objc::sel("delegate"));
  EXPECT_TRUE(
      class_respondsToSelector(object_getClass(delegate), objc::sel("applicationDockMenu:")));
}

TEST_F(ProgramTest, WithoutADelegateSetupSaysSoAndGoesOn) {
  // The delegate is cleared and stderr captured before start(), so setup finds no delegate and its
  // message is caught.
  objc::msg_send(appkit::shared_application(), objc::sel("setDelegate:"),
                 static_cast<objc::id>(nullptr));
  ::testing::internal::CaptureStderr();
  start();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("Dock menu: the app has no delegate\n"));
  EXPECT_NE(backend().window("main"), nullptr);
  EXPECT_TRUE(backend().menu_bar());
}

// ACTION_HANDLER and the delegate's class belong to the process, and every test above that starts
// the program sets them. These start it in a process of its own, which writes what it found to
// standard error for the parent to check.
class SetupDeathTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The threadsafe style runs the test binary again for each death test, so the child starts
    // without the handler or delegate changes earlier tests made in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramTest::SetUp();
  }

  // Setup's part in the Dock: whether a Dock pick reaches the program, and whether the delegate
  // gives the system the program's Dock menu.
  static std::string dock_connection() {
    const objc::id delegate =
        objc::msg_send<objc::id>(appkit::shared_application(), objc::sel("delegate"));
    const bool answers_dock_menu =
        class_respondsToSelector(object_getClass(delegate), objc::sel("applicationDockMenu:"));
    return fmt::format("action handler {}, Dock menu method {}",
                       action_handler() != nullptr ? "set" : "unset",
                       answers_dock_menu ? "added" : "absent");
  }

  // The rest of setup's work.
  std::string main_window_and_menu_bar() {
    return fmt::format("main window {}, menu bar {}", backend().window("main") ? "built" : "absent",
                       backend().menu_bar() ? "installed" : "absent");
  }
};

// On the main thread both halves are connected, and invoking the stored handler with a menu id
// makes main zoom exactly once; std::exit(0) gives EXPECT_EXIT the exit code it expects.
TEST_F(SetupDeathTest, OnTheMainThreadDockPicksReachThisProgram) {
  EXPECT_EXIT(
      {
        start();
        std::cerr << dock_connection() << std::endl;
        (*action_handler())("zoom_in");
        std::cerr << "zoom steps: " << backend().window("main")->zoom_requests.size() << std::endl;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "action handler set, Dock menu method added\nzoom steps: 1\n");
}

// Setup run from a worker thread still builds the window and menu bar, but leaves the action
// handler unset and adds no Dock menu method.
TEST_F(SetupDeathTest, OffTheMainThreadOnlyTheDockIsLeftUnconnected) {
  EXPECT_EXIT(
      {
        std::atomic<bool> done = false;
        std::thread worker([&] {
          start();
          done = true;
        });
        // The worker's window and menu work is the main thread's to do.
        const bool finished =
            backend().run_until([&] { return done.load(); }, std::chrono::minutes(3));
        if (finished) {
          worker.join();
        } else {
          worker.detach();
        }
        std::cerr << (finished ? "" : "setup did not finish; ") << dock_connection() << "; "
                  << main_window_and_menu_bar() << std::endl;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "action handler unset, Dock menu method absent; main window built, menu bar installed\n");
}

// A handler set before start() is kept: the pick reaches the test's lambda instead of the
// program's handler, so main gets no zoom request.
TEST_F(SetupDeathTest, AnActionHandlerSetBeforeStays) {
  EXPECT_EXIT(
      {
        std::vector<std::string> picked;
        set_action_handler([&picked](const std::string& id) { picked.push_back(id); });
        start();
        (*action_handler())("zoom_in");
        std::cerr << "first handler got: " << fmt::format("{}", fmt::join(picked, ", "))
                  << "; zoom steps: " << backend().window("main")->zoom_requests.size()
                  << std::endl;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "first handler got: zoom_in; zoom steps: 0\n");
}

// The child prints the guard's state first so the match proves it was in effect, then start() must
// end the process with the probe's message instead of carrying on.
TEST_F(SetupDeathTest, WithoutAThreadForTheStartUpProbeTheProgramStopsSayingWhy) {
  EXPECT_DEATH(
      {
        const NoNewThreads no_new_threads;
        std::cerr << no_new_threads.state() << std::endl;
        start();
      },
      "no thread can start\n.*could not start the start-up probe: ");
}

// A FIFO would hold start-up until some writer came; a device would be read without end.
TEST_F(ProgramTest, ARememberedPageThatIsNoRegularFileStartsAtHome) {
  // mkfifo fails when the folder is missing, so the folder is created first and the FIFO takes the
  // exact path the program reads.
  std::filesystem::create_directories(last_page_file().parent_path());
  ASSERT_EQ(::mkfifo(last_page_file().c_str(), 0600), 0);
  start();
  ASSERT_NE(backend().window("main"), nullptr);
  EXPECT_EQ(start_address(*backend().window("main")), "https://app.example.com/");
}

struct StartPageCase {
  const char* file;  // nullptr: no file
  const char* start;
};

class StartPage : public ProgramTest, public ::testing::WithParamInterface<StartPageCase> {};

TEST_P(StartPage, ComesFromTheRememberedPageOrHome) {
  if (GetParam().file != nullptr) write_last_page(GetParam().file);
  start();
  const auto* main = backend().window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(start_address(*main), GetParam().start);
  if (GetParam().file != nullptr) {
    EXPECT_EQ(read_last_page(), GetParam().file) << "reading never changes the file";
  }
}

// Whitespace, Unicode spaces included, is trimmed from both ends; what is left must be a path
// starting with one slash, and it is kept verbatim with its query, an empty query or a fragment. A
// relative path, a second slash or backslash after the first, nothing left after trimming, a lone
// slash, /signin and a byte that is not valid UTF-8 all give home, while the percent-escaped
// spelling is kept, so the match is on the raw text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartPage,
    ::testing::Values(StartPageCase{nullptr, "https://app.example.com/"},
                      StartPageCase{"  /inbox?tab=2  \n", "https://app.example.com/inbox?tab=2"},
                      StartPageCase{"\u3000/projects/42\n", "https://app.example.com/projects/42"},
                      StartPageCase{"/a#b", "https://app.example.com/a#b"},
                      StartPageCase{"/inbox?", "https://app.example.com/inbox?"},
                      StartPageCase{"inbox", "https://app.example.com/"},
                      StartPageCase{"//other.example/x", "https://app.example.com/"},
                      StartPageCase{"/\\other.example/x", "https://app.example.com/"},
                      StartPageCase{" \t\n", "https://app.example.com/"},
                      StartPageCase{"", "https://app.example.com/"},
                      StartPageCase{"/", "https://app.example.com/"},
                      StartPageCase{"/signin", "https://app.example.com/"},
                      StartPageCase{"/sign%69n", "https://app.example.com/sign%69n"},
                      StartPageCase{"/caf\xff", "https://app.example.com/"}));

}  // namespace
}  // namespace brelm
