#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/program/default_handlers.hpp"
#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

class PageScripts : public ProgramEndToEnd {
 protected:
  void SetUp() override {
    ProgramEndToEnd::SetUp();
    testing::register_recording_handler(home_, start_origin().url("/opened"));
    start_origin().route("/opened",
                         {.status = 204, .content_type = "text/plain", .body = {}, .headers = {}});
  }

  std::vector<std::string> wait_for_opened(std::size_t count) {
    std::vector<std::string> opened;
    for (std::size_t nth = 1; nth <= count; ++nth) {
      opened.push_back(wait_for_post(start_origin(), "/opened", nth).get<std::string>());
    }
    std::ranges::sort(opened);
    return opened;
  }
};

TEST_F(PageScripts, OutsideLinksGoToTheSystemAndTheRestStaysWithTheWebView) {
  start_origin().route("/", "text/html", page_with(R"(
  document.body.insertAdjacentHTML('beforeend', `
    <a id="outside" href="https://www.example.org/docs?x=1">outside</a>
    <a id="mail" href="mailto:team@example.com">mail</a>
    <a id="same" href="/elsewhere">same origin</a>
    <a id="download" href="https://www.example.org/file.zip" download>download</a>
    <a id="blank" href="/second" target="_blank">new window</a>
    <span id="plain">plain text</span><input id="field">`);

  // Runs after the program's own click listener, so it sees what that listener decided; it then
  // keeps the web view from following any of these links.
  const prevented = [];
  const observe = (event) => { prevented.push(event.defaultPrevented); event.preventDefault(); };
  window.addEventListener('click', observe);
  const click = (id, init = {}) => document.getElementById(id).dispatchEvent(
      new MouseEvent('click', {bubbles: true, cancelable: true, button: 0, ...init}));
  click('outside');
  for (const modifier of ['ctrlKey', 'metaKey', 'shiftKey', 'altKey']) click('outside', {[modifier]: true});
  click('outside', {button: 1});
  click('download');
  click('same');
  click('mail');
  window.removeEventListener('click', observe);

  const contextMenuShown = (id) => document.getElementById(id).dispatchEvent(
      new MouseEvent('contextmenu', {bubbles: true, cancelable: true}));
  const contextMenu = {plain: contextMenuShown('plain'), field: contextMenuShown('field')};
  const range = document.createRange();
  range.selectNodeContents(document.getElementById('plain'));
  window.getSelection().addRange(range);
  contextMenu.selection = contextMenuShown('plain');
  window.getSelection().removeAllRanges();

  const shell = window.__BRELM_SHELL__;
  try { window.__BRELM_SHELL__ = {}; } catch (error) {}
  try { delete window.__BRELM_SHELL__; } catch (error) {}
  try { shell.version = '9.9.9'; } catch (error) {}
  try { shell.commands.push('format_disk'); } catch (error) {}
  const descriptor = Object.getOwnPropertyDescriptor(window, '__BRELM_SHELL__');

  await report({
    prevented,
    contextMenu,
    shell: JSON.stringify(window.__BRELM_SHELL__),
    writable: descriptor.writable, configurable: descriptor.configurable,
    enumerable: descriptor.enumerable,
    openOutside: window.open('https://www.example.org/popup'),
    path: location.pathname,
  });
  document.getElementById('blank').click();
)"));
  start_origin().route("/second", "text/html", page_with(R"(
  const opened = window.open('/third');
  await report({path: location.pathname, opened});
)"));
  start_origin().route("/third", "text/html", page_with(R"(
  await report({path: location.pathname, history: history.length});
)"));

  const auto program = start_program();
  const json facts = wait_for_report(start_origin());
  // A plain click on an outside link, and on a mail link, is the program's; modifier and middle
  // clicks, downloads and same-origin links are the web view's.
  EXPECT_EQ(facts["prevented"],
            json::parse("[true, false, false, false, false, false, false, false, true]"));
  EXPECT_EQ(facts["contextMenu"],
            json::parse(R"({"plain": false, "field": true, "selection": true})"));
  EXPECT_EQ(facts["shell"], R"({"version":"0.3.0","commands":["print_page","open_url","set_badge",)"
                            R"("quit_app","set_menu","install_update"]})");
  EXPECT_EQ(facts["writable"], false);
  EXPECT_EQ(facts["configurable"], false);
  EXPECT_EQ(facts["enumerable"], false);
  EXPECT_EQ(facts["openOutside"], nullptr);
  EXPECT_EQ(facts["path"], "/");

  EXPECT_EQ(wait_for_opened(3),
            (std::vector<std::string>{"https://www.example.org/docs?x=1",
                                      "https://www.example.org/popup", "mailto:team@example.com"}));

  // A same-origin link that asks for a new window loads in the one window, and so does a
  // same-origin window.open.
  const json second = wait_for_report(start_origin(), 2);
  EXPECT_EQ(second["path"], "/second");
  EXPECT_EQ(second["opened"], nullptr);
  EXPECT_EQ(wait_for_report(start_origin(), 3)["path"], "/third");
}

TEST_F(PageScripts, QuitRemembersThePageAndTheNextStartOpensIt) {
  start_origin().route("/", "text/html", page_with(R"(
  if (!sessionStorage.getItem('visited')) {
    sessionStorage.setItem('visited', '1');
    location.href = '/projects/42?tab=files#members';
  }
)"));
  start_origin().route("/projects/42", "text/html", page_with(R"(
  await report({page: location.pathname + location.search + location.hash});
  await bridge.invoke('quit_app');
)"));
  {
    const auto program = start_program();
    EXPECT_EQ(wait_for_report(start_origin())["page"], "/projects/42?tab=files#members");
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
  std::ifstream saved(home_ / "data" / kIdentifier / "last-page.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "/projects/42?tab=files");
  {
    const auto program = start_program();
    EXPECT_EQ(wait_for_report(start_origin(), 2)["page"], "/projects/42?tab=files");
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
}

}  // namespace
}  // namespace brelm
