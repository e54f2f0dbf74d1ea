/*
 * Drives the run-event handler and the window callbacks through the headless backend, as the event
 * loop would. The tests check what closing the main window saves, how reopening and deep links
 * bring the window back, the full-screen class, and downloads. SetUp starts the program so the
 * main window exists before each test body runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program_fixture.hpp"
#include "src/app/run_events.hpp"

namespace brelm {
namespace {

// The run-event callback is handed to the loop when it runs; these tests call it as the loop would.
class Events : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // start runs after the base setup, so each test begins with the program running and its main
    // window in place.
    start();
  }
  // The window record is dereferenced without a check, which holds only because start has created
  // the main window.
  const shell::headless::WindowRecord& main() { return *backend().window("main"); }
};

TEST_F(Events, ClosingMainSavesThePageAndOnlyHides) {
  backend().load_page("main", *url::Url::parse("https://app.example.com/projects/7"));
  const shell::CloseRequest close = backend().request_close("main");
  // The close is prevented: the window is hidden instead, and the page's path, without its origin,
  // is written to the last-page file.
  EXPECT_TRUE(close.prevented());
  EXPECT_FALSE(main().geometry.visible);
  EXPECT_EQ(read_last_page(), "/projects/7");

  handle_run_event(app(), shell::RunReopen{});
  EXPECT_TRUE(main().geometry.visible);
  EXPECT_TRUE(main().focused);
  EXPECT_EQ(main().reloads, 0) << "reopen shows the same page without a reload";
}

TEST_F(Events, ClosingOnTheOfflineScreenKeepsTheRememberedPage) {
  write_last_page("/projects/7");
  // A data: page is not on the home origin, so closing writes nothing and the earlier path stays.
  backend().load_page("main", *url::Url::parse("data:text/html,offline"));
  backend().request_close("main");
  EXPECT_EQ(read_last_page(), "/projects/7");
}

TEST_F(Events, SavingReplacesALinkedFileInsteadOfWritingThroughIt) {
  const auto elsewhere = last_page_file().parent_path() / "elsewhere.txt";
  write_last_page("/projects/7");
  std::filesystem::rename(last_page_file(), elsewhere);
  // The saved file is moved away and replaced by a symlink to it, so writing through the link
  // would change elsewhere.txt.
  std::filesystem::create_symlink(elsewhere, last_page_file());
  backend().load_page("main", *url::Url::parse("https://app.example.com/projects/8"));
  backend().request_close("main");
  // The save must replace the link with a regular file and leave the link's target holding the old
  // path.
  EXPECT_FALSE(std::filesystem::is_symlink(last_page_file()));
  EXPECT_EQ(read_last_page(), "/projects/8");
  std::ifstream in(elsewhere, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/projects/7");
}

TEST_F(Events, ClosingOnAPageNotWorthReopeningForgetsTheFile) {
  write_last_page("/projects/7");
  // Closing on the sign-in page removes the saved path instead of writing it.
  backend().load_page("main", *url::Url::parse("https://app.example.com/signin"));
  backend().request_close("main");
  EXPECT_FALSE(std::filesystem::exists(last_page_file()));
}

TEST_F(Events, FullScreenClassFollowsResizesAndFinishedLoads) {
  const std::string add = "document.documentElement.classList.toggle('brelm-fullscreen', true)";
  const std::string remove = "document.documentElement.classList.toggle('brelm-fullscreen', false)";
  ASSERT_TRUE(backend().set_fullscreen("main", true));
  backend().user_resize("main", 1920, 1080);
  // A resize while in full screen evaluates a script that adds the class. Leaving full screen and
  // resizing again removes it.
  ASSERT_FALSE(main().evaluated_scripts.empty());
  EXPECT_EQ(main().evaluated_scripts.back(), add);

  ASSERT_TRUE(backend().set_fullscreen("main", false));
  backend().user_resize("main", 1440, 900);
  EXPECT_EQ(main().evaluated_scripts.back(), remove);

  const std::size_t before = main().evaluated_scripts.size();
  const auto page = *url::Url::parse("https://app.example.com/inbox");
  // Only a Finished load applies the class again, so a freshly loaded page gets the current state
  // back.
  backend().fire_page_load("main", {.phase = shell::PageLoadPhase::Started, .url = page});
  EXPECT_EQ(main().evaluated_scripts.size(), before) << "a started load does nothing";
  backend().fire_page_load("main", {.phase = shell::PageLoadPhase::Finished, .url = page});
  EXPECT_EQ(main().evaluated_scripts.back(), remove);
}

TEST_F(Events, DownloadsAlwaysGoAhead) {
  std::filesystem::path destination = "/tmp/report.pdf";
  shell::DownloadEvent requested = shell::DownloadRequested{
      .url = *url::Url::parse("https://app.example.com/r.pdf"), .destination = &destination};
  // The handler returns true to let the download proceed, and leaves the destination as it was
  // given.
  EXPECT_TRUE(backend().ask_download("main", requested));
  EXPECT_EQ(destination, "/tmp/report.pdf");
}

TEST_F(Events, DeepLinksOfOtherSchemesOrOriginsLeaveAHiddenWindowHidden) {
  backend().request_close("main");
  // The https link has another scheme and the brelm one leaves the home origin, so map_deep_link
  // refuses both and the window stays hidden.
  handle_run_event(app(), shell::RunOpened{{*url::Url::parse("https://app.example.com/projects/1"),
                                            *url::Url::parse("brelm:////elsewhere/x")}});
  EXPECT_FALSE(main().geometry.visible);
}

TEST_F(Events, AnAcceptedDeepLinkBringsTheWindowForward) {
  backend().request_close("main");
  // The first link has another scheme and is skipped. The accepted second link shows and focuses
  // the window.
  handle_run_event(app(), shell::RunOpened{{*url::Url::parse("https://app.example.com/skipped"),
                                            *url::Url::parse("brelm://projects/42")}});
  EXPECT_TRUE(main().geometry.visible);
  EXPECT_TRUE(main().focused);
}

}  // namespace
}  // namespace brelm
