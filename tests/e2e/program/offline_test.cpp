#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "src/navigation/offline_screen.hpp"
#include "tests/e2e/program/program_fixture.hpp"
#include "tests/support/window_manager.hpp"

namespace brelm {
namespace {

using Clock = std::chrono::steady_clock;

// The offline screen is a data: page: the observer in the program reports it.
constexpr std::string_view kOfflineScreen = "data:text/html";

// Runs a command of the desktop (wmctrl, with -F: the window whose title is exactly the one given)
// and gives its exit status.
int desktop_command(const std::string& command) {
  return std::system(command.c_str());
}

class OfflineScreen : public ProgramEndToEnd {};

TEST_F(OfflineScreen, LeavesByItselfOnceTheWebAppAnswersAgain) {
  start_origin().route("/", "text/html", page_with(R"(
  await report({path: location.pathname, history: history.length});
)"));
  take_start_origin_down();
  const auto program = start_program();
  wait_for_loaded_page(kOfflineScreen);

  const auto back_at = Clock::now();
  bring_start_origin_back();
  const json facts = wait_for_report(start_origin());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - back_at);
  std::printf("the offline screen left %lld ms after the web app came back\n",
              static_cast<long long>(took.count()));
  EXPECT_EQ(facts["path"], "/");
  // The offline screen's own check came first; then it replaced itself with the start page, so
  // there is no entry to go back to.
  const auto requests = start_origin().requests_for("/");
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().headers.at("accept"), "*/*") << "a fetch, not a page load";
  EXPECT_EQ(facts["history"], 1);
}

TEST_F(OfflineScreen, SpeaksTheLanguageOfTheSystem) {
  // The offline page as the program fills it in, plus a reporter that reads what it shows.
  std::string page(OFFLINE_HTML());
  page.replace(page.find("__TARGET__"), 10, "\"/never-fetched\"");
  page.replace(page.rfind("</body>"), 7, R"(<script>
fetch('/report', {method: 'POST', body: JSON.stringify({
  title: document.getElementById('title').textContent,
  body: document.getElementById('body').textContent,
  retry: document.getElementById('retry').textContent,
  lang: document.documentElement.getAttribute('lang'),
  focused: document.activeElement.id,
})});
</script></body>)");
  start_origin().route("/", "text/html", page);

  // A Brazilian Portuguese system, with the locale compiled into the test's own folder.
  const auto locales = home_ / "locales";
  std::filesystem::create_directories(locales);
  ASSERT_EQ(
      std::system(
          fmt::format("localedef -i pt_BR -c -f UTF-8 {}/pt_BR.UTF-8", locales.string()).c_str()),
      0);
  const auto program = start_program(
      {}, {{"LOCPATH", locales.string()}, {"LANG", "pt_BR.UTF-8"}, {"LC_ALL", "pt_BR.UTF-8"}});
  const json facts = wait_for_report(start_origin());
  EXPECT_EQ(facts["title"], "Não foi possível acessar o Brelm");
  EXPECT_EQ(facts["body"],
            "Verifique sua conexão com a internet. O Brelm abre sozinho assim que ela voltar.");
  EXPECT_EQ(facts["retry"], "Tentar novamente");
  EXPECT_EQ(facts["lang"], "pt-BR");
  EXPECT_EQ(facts["focused"], "retry");
}

TEST_F(OfflineScreen, ADeepLinkWhileTheWebAppIsDownOpensOnceItAnswers) {
  start_origin().route("/", "text/html", page_with("await report({path: location.pathname});"));
  start_origin().route("/projects/42", "text/html", page_with(R"(
  await report({page: location.pathname + location.search});
)"));
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin())["path"], "/");

  take_start_origin_down();
  RunningProgram second(BRELM_E2E_PROGRAM, home_, {"brelm://projects/42?tab=files"});
  EXPECT_EQ(second.wait_for_exit(kReportDeadline), 0) << "the link goes to the running program";
  wait_for_loaded_page(kOfflineScreen);

  bring_start_origin_back();
  EXPECT_EQ(wait_for_report(start_origin())["page"], "/projects/42?tab=files");
}

class WindowEvents : public ProgramEndToEnd {
 protected:
  void SetUp() override {
    ProgramEndToEnd::SetUp();
    window_manager_ = std::make_unique<testing::WindowManager>(home_);
    if (!window_manager_->running()) GTEST_SKIP() << "needs openbox for close and full screen";
  }
  void TearDown() override {
    window_manager_.reset();
    ProgramEndToEnd::TearDown();
  }

 private:
  std::unique_ptr<testing::WindowManager> window_manager_;
};

TEST_F(WindowEvents, ClosingHidesAndReopeningShowsTheSamePage) {
  start_origin().route("/", "text/html", page_with("location.href = '/projects/7';"));
  start_origin().route("/projects/7", "text/html", page_with(R"(
  document.addEventListener('visibilitychange', () => report({visibility: document.visibilityState}));
  await report({visibility: document.visibilityState});
)"));
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin())["visibility"], "visible");

  // The program remembers the page before it hides the window. (The page's own reports cannot
  // tell when: the window manager may take the window off the screen and back on its own.)
  ASSERT_EQ(desktop_command("wmctrl -F -c Brelm"), 0);
  wait_for_window_hidden("Brelm");
  std::ifstream saved(home_ / "data" / kIdentifier / "last-page.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "/projects/7");

  RunningProgram second(BRELM_E2E_PROGRAM, home_);
  EXPECT_EQ(second.wait_for_exit(kReportDeadline), 0);
  wait_for_window("Brelm", 2);
  // The page sees itself visible again; shown, not reloaded.
  for (std::size_t nth = 2;; ++nth) {
    const json facts = wait_for_report(start_origin(), nth);
    if (facts.is_null() || facts["visibility"] == "visible") break;
  }
  EXPECT_EQ(start_origin().requests_for("/projects/7").size(), 1U);
}

TEST_F(WindowEvents, FullScreenSetsTheClassOnThePage) {
  start_origin().route("/", "text/html", page_with(R"(
  const root = document.documentElement;
  new MutationObserver(() => report({fullscreen: root.classList.contains('brelm-fullscreen')}))
      .observe(root, {attributes: true, attributeFilter: ['class']});
  await report({ready: true});
)"));
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin())["ready"], true);

  ASSERT_EQ(desktop_command("wmctrl -F -r Brelm -b add,fullscreen"), 0);
  EXPECT_EQ(wait_for_report(start_origin(), 2)["fullscreen"], true);
  ASSERT_EQ(desktop_command("wmctrl -F -r Brelm -b remove,fullscreen"), 0);
  // The class may be set again by later resizes on the way; the last word is what counts.
  const auto give_up_at = Clock::now() + kReportDeadline;
  json last;
  for (std::size_t nth = 3; Clock::now() < give_up_at; ++nth) {
    last = wait_for_report(start_origin(), nth);
    if (last.value("fullscreen", true) == false) break;
  }
  EXPECT_EQ(last["fullscreen"], false);
}

}  // namespace
}  // namespace brelm
