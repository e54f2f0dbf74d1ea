/*
 * Checks in the running program that the link script resolves a link's or window.open's relative
 * address against a <base> element, as the engine does, and not against the page's own address. An
 * HTML and an SVG link are clicked and window.open is called, all with relative addresses. Each
 * address the program hands on reaches the recording handler, whose posts to /opened on the start
 * origin the test collects.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/program/default_handlers.hpp"
#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

// A <base> element makes the engine follow relative links and window.open addresses against another
// address than the page's own: the link script must judge the address the engine will follow.
TEST_F(ProgramEndToEnd, ALinkIsJudgedByTheAddressTheBaseElementGivesIt) {
  // The handler registered in home_ is told to post every address it receives to this /opened
  // route.
  testing::register_recording_handler(home_, start_origin().url("/opened"));
  // An empty 204 answers each post without anything more to read.
  start_origin().route("/opened",
                       {.status = 204, .content_type = "text/plain", .body = {}, .headers = {}});
  start_origin().route("/", "text/html", page_with(R"(
  const base = document.createElement('base');
  base.href = 'https://www.example.org/';
  document.head.prepend(base);
  document.body.insertAdjacentHTML('beforeend', `
    <a id="html" href="docs?x=1">docs</a>
    <svg><a id="svg" href="guide"><text y="20">guide</text></a></svg>`);

  // Runs after the program's click listener, so it sees what that listener decided; it then keeps
  // the web view from following either link.
  const prevented = [];
  const observe = (event) => { prevented.push(event.defaultPrevented); event.preventDefault(); };
  window.addEventListener('click', observe);
  for (const id of ['html', 'svg']) {
    document.getElementById(id).dispatchEvent(
        new MouseEvent('click', {bubbles: true, cancelable: true, button: 0}));
  }
  window.removeEventListener('click', observe);
  const opened = window.open('open?y=2');
  base.remove();  // the report goes to this page's own server
  await report({prevented, opened, path: location.pathname});
)"));

  const auto program = start_program();
  const json facts = wait_for_report(start_origin());
  // The observer ran after the program's listener, so true for both links means the program itself
  // took each click away from the web view.
  EXPECT_EQ(facts["prevented"], json::parse("[true, true]"));
  // null means window.open opened no window in the program and the page stayed where it was.
  EXPECT_EQ(facts["opened"], nullptr) << "window.open kept the page";
  EXPECT_EQ(facts["path"], "/");
  std::vector<std::string> opened;
  // Three posts are expected, one per link and one for window.open.
  for (std::size_t nth = 1; nth <= 3; ++nth) {
    opened.push_back(wait_for_post(start_origin(), "/opened", nth).get<std::string>());
  }
  // Sorted so that the comparison does not depend on the order the posts arrived in.
  std::ranges::sort(opened);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.example.org/docs?x=1",
                                              "https://www.example.org/guide",
                                              "https://www.example.org/open?y=2"}));
}

}  // namespace
}  // namespace brelm
