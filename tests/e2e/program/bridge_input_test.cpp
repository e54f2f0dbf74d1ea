// What the page bridge does with calls it cannot carry as they are, and whose calls it lets
// through while the window moves from one page to the next.
#include <string>
#include <vector>

#include "tests/e2e/program/default_handlers.hpp"
#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

using namespace std::string_literals;

// The page makes each call in turn and sends every settled answer in one report, so a single wait
// below reads them all; refusals must match the bridge's wording exactly, and the last four calls
// must still succeed.
TEST_F(ProgramEndToEnd, CallsTheBridgeCannotCarryAreRefusedWithTheirReason) {
  start_origin().route("/", "text/html", page_with(R"(
  const cyclic = {};
  cyclic.self = cyclic;
  const nested = (depth) => {
    let value = {};
    for (let level = 0; level < depth; level++) value = {value};
    return value;
  };
  const calls = {
    surrogateInValue: ['set_badge', {count: 2, note: 'a\ud800b'}],
    surrogateInName: ['open_url', {url: 'mailto:team@example.com', ['\udc00']: 1}],
    surrogateInMenu: ['set_menu', {menus: [{name: 'File\udbff', items: []}]}],
    nulInCommand: ['set_badge\u0000', {count: 2}],
    functionValue: ['set_badge', {count: () => 2}],
    symbolValue: ['set_badge', {count: Symbol('two')}],
    bigIntValue: ['set_badge', {count: 2n}],
    cycle: ['set_badge', cyclic],
    pastTheReadersLimit: ['set_badge', nested(200)],
    pastTheEnginesLimit: ['set_badge', nested(500000)],
    numberAsCommand: [5, {count: 2}],
    symbolInList: ['set_badge', {count: 2, list: [1, Symbol('two')]}],
    functionDeepInMenu: ['set_menu', {menus: [{label: 'File', items: [{kind: 'item', id: 'a',
                                                                      label: 'A', accel: () => 1}]}]}],
    functionBehindBigInt: ['set_badge', {count: () => 2, later: 2n}],
    // Still carried: a pair of surrogates, the text of an escape, and a member JSON leaves out.
    surrogatePair: ['set_badge', {count: 2, note: '\ud83d\ude00'}],
    escapeAsText: ['set_badge', {count: 2, note: 'a\\ud800'}],
    undefinedMember: ['set_badge', {count: 2, note: undefined}],
    dateMember: ['set_badge', {count: 2, since: new Date(0)}],
  };
  const facts = {};
  for (const [name, [command, args]] of Object.entries(calls)) {
    facts[name] = await settle(bridge.invoke(command, args));
  }
  await report(facts);
)"));
  // The route is set before the program starts, so its first load already finds this page.
  const auto program = start_program();
  const json facts = wait_for_report(start_origin());
  // Builds the whole object a refused call settles to, so each comparison checks the ok flag and
  // the full error text together.
  const auto refused = [](const std::string& text) { return json{{"ok", false}, {"error", text}}; };
  // Puts the command name in front of the detail as argument errors are worded, e.g. set_badge
  // with detail "x" gives "invalid args for command `set_badge`: x".
  const auto refused_args = [&](const std::string& command, const std::string& detail) {
    return refused("invalid args for command `" + command + "`: " + detail);
  };
  // A lone surrogate in a value, in a member name and deep inside a menu all give this one reason.
  const std::string surrogate = "a string holds a lone UTF-16 surrogate";
  EXPECT_EQ(facts["surrogateInValue"], refused_args("set_badge", surrogate));
  EXPECT_EQ(facts["surrogateInName"], refused_args("open_url", surrogate));
  EXPECT_EQ(facts["surrogateInMenu"], refused_args("set_menu", surrogate));
  // The s suffix makes a std::string that keeps the NUL inside the command name; built from a
  // plain literal, the text would end at the NUL and compare against "Command set_badge".
  EXPECT_EQ(facts["nulInCommand"], refused("Command set_badge\0 not allowed by ACL"s));
  EXPECT_EQ(facts["functionValue"],
            refused_args("set_badge", "a function cannot be turned into JSON"));
  EXPECT_EQ(facts["symbolValue"], refused_args("set_badge", "a Symbol cannot be turned into JSON"));
  EXPECT_EQ(facts["bigIntValue"], refused_args("set_badge", "a BigInt cannot be turned into JSON"));
  EXPECT_EQ(facts["symbolInList"],
            refused_args("set_badge", "a Symbol cannot be turned into JSON"));
  EXPECT_EQ(facts["functionDeepInMenu"],
            refused_args("set_menu", "a function cannot be turned into JSON"));
  // The first value JSON cannot carry, in the order JSON.stringify meets them.
  EXPECT_EQ(facts["functionBehindBigInt"],
            refused_args("set_badge", "a function cannot be turned into JSON"));
  // Two hundred levels are refused by the reader, whose limit is 128 levels, and so the reason is
  // worded as invalid JSON.
  EXPECT_EQ(facts["pastTheReadersLimit"],
            refused_args("set_badge", "invalid JSON: nested deeper than 128 levels"));
  // The engine words these two itself.
  const std::string unconvertible =
      "invalid args for command `set_badge`: the arguments cannot be turned into JSON: ";
  // Only the fixed prefix is checked for these two, since the rest of the text is the engine's
  // own.
  for (const char* name : {"cycle", "pastTheEnginesLimit"}) {
    EXPECT_EQ(facts[name]["ok"], false) << name;
    EXPECT_TRUE(facts[name]["error"].get<std::string>().starts_with(unconvertible))
        << name << ": " << facts[name];
  }
  // A number where the command name goes is refused for its type, not as a name the table lacks.
  EXPECT_EQ(facts["numberAsCommand"],
            refused("invalid command name: expected a string, got number"));
  // These still reach set_badge and succeed: a surrogate pair is well-formed, the escaped text is
  // plain characters, JSON drops an undefined member, and a Date becomes its string.
  for (const char* name : {"surrogatePair", "escapeAsText", "undefinedMember", "dateMember"}) {
    EXPECT_EQ(facts[name], json::parse(R"({"ok": true, "value": null})")) << name;
  }
}

// Every call is answered, whatever the page passed: bytes by the reader of the argument the
// command wanted, arguments that cannot be sent with the reason, even when that reason quotes a
// lone surrogate. A name that is not well-formed text is no name the table allows: it is refused
// as such, with U+FFFD for each lone surrogate, instead of travelling as whatever part of it
// survives the conversion to UTF-8.
TEST_F(ProgramEndToEnd, EveryCallIsAnsweredAndANameThatIsNotWellFormedTextIsRefused) {
  // The calls pass bytes in several forms, including detached buffers and a buffer made in an
  // iframe's realm, and arguments whose conversion throws with a lone surrogate in the reason.
  start_origin().route("/", "text/html", page_with(R"(
  // A buffer handed on (transferred) is left detached, and so is every view of it.
  const viewOfHandedOnBuffer = () => {
    const view = new Uint8Array(4);
    structuredClone(view.buffer, {transfer: [view.buffer]});
    return view;
  };
  const frame = document.body.appendChild(document.createElement('iframe'));
  const calls = {
    typedArray: ['set_badge', new Uint8Array([1, 2, 3])],
    arrayBuffer: ['set_badge', new Uint8Array([1, 2, 3]).buffer],
    detachedBuffer: ['set_badge', viewOfHandedOnBuffer().buffer],
    viewOfDetachedBuffer: ['set_badge', viewOfHandedOnBuffer()],
    anotherFramesBuffer: ['set_badge', new frame.contentWindow.ArrayBuffer(3)],
    dataView: ['print_page', new DataView(new ArrayBuffer(4))],
    reasonWithLoneSurrogate: ['set_badge', {toJSON() { throw new Error('bad \ud800'); }}],
    thrownLoneSurrogate: ['set_badge', {get count() { throw '\udc00'; }}],
  };
  const facts = {};
  for (const [name, [command, args]] of Object.entries(calls)) {
    facts[name] = await settle(bridge.invoke(command, args));
  }
  const names = {
    highSurrogateLast: 'set_badge\ud800',
    lowSurrogateFirst: '\udc00set_badge',
    pairReversed: 'set_\udc00\ud800badge',
  };
  for (const [name, command] of Object.entries(names)) {
    const answer = await settle(bridge.invoke(command, {count: 11}));
    facts[name] = !answer.ok && answer.error === `Command ${command.toWellFormed()} not allowed by ACL`;
  }
  await report(facts);
)"));
  const auto program = start_program();
  const json facts = wait_for_report(start_origin());
  const auto refused = [](const std::string& text) { return json{{"ok", false}, {"error", text}}; };
  // Every bytes form ends in this one refusal from the reader of `count`, because set_badge wants
  // a JSON value there, not a bytes payload.
  const json bytes_refused = refused(
      "invalid args `count` for command `set_badge`: command set_badge expected a value for key "
      "count but the IPC call used a bytes payload");
  // A detached buffer, a view of one and another frame's buffer are all carried as bytes and
  // refused by the reader, not turned away in the page.
  for (const char* name : {"typedArray", "arrayBuffer", "detachedBuffer", "viewOfDetachedBuffer",
                           "anotherFramesBuffer"}) {
    EXPECT_EQ(facts[name], bytes_refused) << name;
  }
  // print_page reads no arguments.
  EXPECT_EQ(facts["dataView"], json::parse(R"({"ok": true, "value": null})"));
  const std::string unconvertible =
      "invalid args for command `set_badge`: the arguments cannot be turned into JSON: ";
  // The lone surrogate in the thrown message arrives as U+FFFD, so the answer is still well-formed
  // text.
  EXPECT_EQ(facts["reasonWithLoneSurrogate"], refused(unconvertible + "bad \uFFFD"));
  EXPECT_EQ(facts["thrownLoneSurrogate"], refused(unconvertible + "\uFFFD"));
  for (const char* name : {"highSurrogateLast", "lowSurrogateFirst", "pairReversed"}) {
    EXPECT_EQ(facts[name], true) << name << " was not refused as a name the table does not allow";
  }
}

// While the engine fetches the next page, the one on screen still runs and can still call; the
// address it is judged by is its own, not the one being fetched.
TEST_F(ProgramEndToEnd, APageLeavingForTheAppStaysRefusedUntilTheAppsPageArrives) {
  // Every address the program hands to the system is posted to /opened, which answers 204, so the
  // test can see what was opened.
  testing::register_recording_handler(home_, start_origin().url("/opened"));
  start_origin().route("/opened",
                       {.status = 204, .content_type = "text/plain", .body = {}, .headers = {}});
  // A second loopback address gives the leaving page an origin other than the app's.
  LoopbackHttpServer other_origin({.address = "127.0.0.2", .port = 0});
  start_origin().route("/", "text/html",
                       page_with(fmt::format("location.href = '{}';", other_origin.url("/other"))));
  // The page on the other origin starts leaving for the app's origin and, while that navigation is
  // pending, makes 300 open_url calls with a task between each; its refusals are caught so the
  // loop goes on.
  other_origin.route("/other", "text/html",
                     page_with(fmt::format(R"(
  location.href = '{}';
  for (let call = 0; call < 300; call++) {{
    bridge.invoke('open_url', {{url: 'mailto:leaked@example.com'}}).catch(() => {{}});
    await new Promise((resolve) => setTimeout(resolve, 0));
  }}
)",
                                           start_origin().url("/hop1"))));
  // Nine redirects, /hop1 to /hop9 and then /arrived, keep the navigation in flight longer while
  // the leaving page still calls.
  for (int hop = 1; hop < 10; ++hop) {
    start_origin().route(
        fmt::format("/hop{}", hop),
        {.status = 302,
         .content_type = "text/plain",
         .body = {},
         .headers = {{"Location", hop == 9 ? "/arrived" : fmt::format("/hop{}", hop + 1)}}});
  }
  // Only this page, on the app's own origin, expects its open_url to be carried out.
  start_origin().route("/arrived", "text/html", page_with(R"(
  await report({path: location.pathname});
  await bridge.invoke('open_url', {url: 'mailto:arrived@example.com'});
)"));
  const auto program = start_program();
  EXPECT_EQ(wait_for_report(start_origin())["path"], "/arrived");
  // Whatever the leaving page got opened was opened before the app's own page asked.
  std::vector<std::string> opened;
  // Reads the posts to /opened in order until the arrived page's address shows up; a result that
  // is not a string stops the reading.
  for (std::size_t nth = 1; opened.empty() || opened.back() != "mailto:arrived@example.com";
       ++nth) {
    const json address = wait_for_post(start_origin(), "/opened", nth);
    if (!address.is_string()) break;
    opened.push_back(address.get<std::string>());
  }
  // Any address the leaving page got through would have been posted before this one, so the list
  // must hold this one alone.
  EXPECT_EQ(opened, std::vector<std::string>{"mailto:arrived@example.com"});
}

// Going back restores the app's page, from the engine's page cache where it can; its calls are
// judged by its own address again.
TEST_F(ProgramEndToEnd, APageTheWindowGoesBackToIsJudgedByItsOwnAddress) {
  LoopbackHttpServer other_origin({.address = "127.0.0.2", .port = 0});
  // sessionStorage marks the first pageshow, so the page leaves only once and calls set_badge when
  // it is shown again after history.back.
  start_origin().route("/", "text/html",
                       page_with(fmt::format(R"(
  addEventListener('pageshow', async (event) => {{
    if (!sessionStorage.getItem('left')) {{
      sessionStorage.setItem('left', 'yes');
      // Once the load has ended, so that the page stays in the history to go back to.
      setTimeout(() => {{ location.href = '{}'; }});
      return;
    }}
    await report({{badge: await settle(bridge.invoke('set_badge', {{count: 0}}))}});
  }});
)",
                                             other_origin.url("/away"))));
  // The other origin's page goes back only after its load has ended, deferred again by a timer.
  other_origin.route(
      "/away", "text/html",
      page_with("addEventListener('load', () => setTimeout(() => history.back()));"));
  const auto program = start_program();
  const json facts = wait_for_report(start_origin());
  // The whole report is printed on failure, so the actual answer shows.
  EXPECT_EQ(facts["badge"], json::parse(R"({"ok": true, "value": null})")) << facts;
}

}  // namespace
}  // namespace brelm
