/*
 * End-to-end tests that run the real program against pages served by the start origin and check
 * what page scripts see: which link clicks and context menus the program takes over, that the
 * shell object cannot be replaced or changed, that window.print goes to the program, and that
 * quitting saves the page the next start opens. The PageScripts fixture has a recording handler
 * post each address the program hands to the system to the start origin's /opened route, and
 * opened() reads those posts back. Each test routes its pages before start_program() and then
 * reads the reports in the order the pages post them.
 */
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
  // The recording handler is set up under home_ and pointed at /opened, and the route answers its
  // posts with 204 and no body; the server keeps each request for opened().
  void SetUp() override {
    ProgramEndToEnd::SetUp();
    testing::register_recording_handler(home_, start_origin().url("/opened"));
    start_origin().route("/opened",
                         {.status = 204, .content_type = "text/plain", .body = {}, .headers = {}});
  }

  // Every address the program handed to the system; complete once the program and the handlers
  // it launched have ended.
  std::vector<std::string> opened() {
    // Each post body is one address, so the result has one entry per address the program handed
    // over.
    std::vector<std::string> addresses;
    for (const auto& request : start_origin().requests_for("/opened")) {
      addresses.push_back(request.body);
    }
    // The handlers are separate launches whose posts can arrive in any order; sorting lets the
    // test compare against a fixed list.
    std::ranges::sort(addresses);
    return addresses;
  }
};

TEST_F(PageScripts, OutsideLinksGoToTheSystemAndTheRestStaysWithTheWebView) {
  // The page fires synthetic clicks, context menus and writes to the shell object, reports once
  // while still on '/', and only then clicks the _blank link, which leads to /second and from
  // there to /third.
  start_origin().route("/", "text/html", page_with(R"(
  document.body.insertAdjacentHTML('beforeend', `
    <a id="outside" href="https://www.example.org/docs?x=1">outside</a>
    <a id="mail" href="mailto:team@example.com">mail</a>
    <a id="phone" href="tel:+15550100">phone</a>
    <a id="cancelled" href="https://www.example.org/cancelled">cancelled by the page</a>
    <a id="same" href="/elsewhere">same origin</a>
    <a id="download" href="https://www.example.org/file.zip" download>download</a>
    <a id="blank" href="/second" target="_blank">new window</a>
    <span id="plain">plain text</span><input id="field">
    <div contenteditable="true"><b id="rich">rich text</b></div>
    <div contenteditable=""><i id="bare">bare attribute</i></div>
    <div contenteditable="false"><span id="locked">not editable</span></div>`);
  document.getElementById('cancelled').addEventListener('click', (event) => event.preventDefault());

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
  click('phone');
  click('cancelled');
  window.removeEventListener('click', observe);

  const contextMenuShown = (id) => document.getElementById(id).dispatchEvent(
      new MouseEvent('contextmenu', {bubbles: true, cancelable: true}));
  const contextMenu = {};
  for (const id of ['plain', 'field', 'rich', 'bare', 'locked']) contextMenu[id] = contextMenuShown(id);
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
  // The report goes out before the page leaves: a navigation would cancel it on the way.
  start_origin().route("/second", "text/html", page_with(R"(
  await report({path: location.pathname});
  sessionStorage.setItem('opened', JSON.stringify(window.open('/third')));
)"));
  // /second's window.open replaced it in the same window, so its result travels through
  // sessionStorage, which lasts across same-window loads. The page then quits so the program's
  // exit can be awaited.
  start_origin().route("/third", "text/html", page_with(R"(
  await report({path: location.pathname, opened: JSON.parse(sessionStorage.getItem('opened'))});
  await bridge.invoke('quit_app');
)"));

  // All three routes exist before the program starts, so its first load of '/' finds them.
  const auto program = start_program();
  // prevented has one entry per click in dispatch order: plain outside click true; ctrl, meta,
  // shift, alt, middle button, download and same-origin false; mail and telephone true; the
  // cancelled link true only through the page's own preventDefault, and its absence from opened()
  // shows the program left it alone.
  const json facts = wait_for_report(start_origin());
  // A plain click on an outside, mail or telephone link is the program's; modifier and middle
  // clicks, downloads, same-origin links and clicks the page cancelled are the web view's.
  EXPECT_EQ(
      facts["prevented"],
      json::parse("[true, false, false, false, false, false, false, false, true, true, true]"));
  // dispatchEvent returns false when a listener cancelled the event, so false means the program
  // kept the menu away: plain text and a contenteditable="false" child lose it, while the field,
  // both editable divs (the empty attribute counts as editable) and a selection keep it.
  EXPECT_EQ(facts["contextMenu"], json::parse(R"({"plain": false, "field": true, "rich": true,
      "bare": true, "locked": false, "selection": true})"));
  // The expected string is the object as the program set it, so none of the four attempts changed
  // it, not even the push onto its commands array.
  EXPECT_EQ(facts["shell"], R"({"version":"0.3.0","commands":["print_page","open_url","set_badge",)"
                            R"("quit_app","set_menu","install_update"]})");
  // Non-writable and non-configurable are what make the assignment and the delete fail;
  // non-enumerable keeps the property out of enumerations of window.
  EXPECT_EQ(facts["writable"], false);
  EXPECT_EQ(facts["configurable"], false);
  EXPECT_EQ(facts["enumerable"], false);
  // An outside window.open gives the page null; the address shows up in opened() instead.
  EXPECT_EQ(facts["openOutside"], nullptr);
  // '/' shows that none of the clicks above navigated the page before the report.
  EXPECT_EQ(facts["path"], "/");

  // A same-origin link that asks for a new window loads in the one window, and so does a
  // same-origin window.open.
  EXPECT_EQ(wait_for_report(start_origin(), 2)["path"], "/second");
  // The count is over every report to the start origin, so 3 is the one posted from /third.
  const json third = wait_for_report(start_origin(), 3);
  EXPECT_EQ(third["path"], "/third");
  // The stored value was JSON "null", so a same-origin window.open also gives the page no window
  // object.
  EXPECT_EQ(third["opened"], nullptr);

  // Only now has every handler the program launched posted what it was given.
  EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  // The four addresses are the plain outside click, the outside window.open, and the mail and
  // telephone links, in sorted order.
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://www.example.org/docs?x=1",
                                                "https://www.example.org/popup",
                                                "mailto:team@example.com", "tel:+15550100"}));
}

// console.error is replaced before window.print, so anything logged while printing lands in the
// report; an empty list, a window titled Print and no engine-print report together show that the
// program's print ran instead of the engine's.
TEST_F(PageScripts, WindowPrintAsksTheProgramToPrint) {
  start_origin().route("/", "text/html", page_with(R"(
  const errors = [];
  console.error = (...parts) => errors.push(parts.map(String));
  window.print();
  await report({errors});
)"));
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin())["errors"], json::array());
  wait_for_window("Print");
  EXPECT_TRUE(pages_the_engine_printed().empty()) << "the web view's own window.print ran";
}

// On the first start '/' sets a sessionStorage flag and moves to a page with a query and a
// fragment, which reports and quits; the second start must open the saved page directly.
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
    // Each program lives in its own block, so its object is gone before the saved file is read and
    // before the second start.
    const auto program = start_program();
    EXPECT_EQ(wait_for_report(start_origin())["page"], "/projects/42?tab=files#members");
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
  std::ifstream saved(home_ / "data" / kIdentifier / "last-page.txt");
  // The saved page is "/projects/42?tab=files": the path and query are kept, the "#members"
  // fragment is not.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "/projects/42?tab=files");
  {
    const auto program = start_program();
    // The start origin keeps the first run's report, so this run's report is the second one; it
    // shows '/' was not loaded again.
    EXPECT_EQ(wait_for_report(start_origin(), 2)["page"], "/projects/42?tab=files");
    EXPECT_EQ(program->wait_for_exit(kReportDeadline), 0);
  }
}

}  // namespace
}  // namespace brelm
