// What the page bridge does with calls it cannot carry as they are.
#include <string>

#include "tests/e2e/program/program_fixture.hpp"

namespace brelm {
namespace {

using namespace std::string_literals;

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
    // Still carried: a pair of surrogates, the text of an escape, and a member JSON leaves out.
    surrogatePair: ['set_badge', {count: 2, note: '\ud83d\ude00'}],
    escapeAsText: ['set_badge', {count: 2, note: 'a\\ud800'}],
    undefinedMember: ['set_badge', {count: 2, note: undefined}],
  };
  const facts = {};
  for (const [name, [command, args]] of Object.entries(calls)) {
    facts[name] = await settle(bridge.invoke(command, args));
  }
  await report(facts);
)"));
  const auto program = start_program();
  const json facts = wait_for_report(start_origin());
  const auto refused = [](const std::string& text) { return json{{"ok", false}, {"error", text}}; };
  const auto refused_args = [&](const std::string& command, const std::string& detail) {
    return refused("invalid args for command `" + command + "`: " + detail);
  };
  const std::string surrogate = "a string holds a lone UTF-16 surrogate";
  EXPECT_EQ(facts["surrogateInValue"], refused_args("set_badge", surrogate));
  EXPECT_EQ(facts["surrogateInName"], refused_args("open_url", surrogate));
  EXPECT_EQ(facts["surrogateInMenu"], refused_args("set_menu", surrogate));
  EXPECT_EQ(facts["nulInCommand"], refused("Command set_badge\0 not allowed by ACL"s));
  EXPECT_EQ(facts["functionValue"],
            refused_args("set_badge", "a function cannot be turned into JSON"));
  EXPECT_EQ(facts["symbolValue"], refused_args("set_badge", "a Symbol cannot be turned into JSON"));
  EXPECT_EQ(facts["bigIntValue"], refused_args("set_badge", "a BigInt cannot be turned into JSON"));
  EXPECT_EQ(facts["pastTheReadersLimit"],
            refused_args("set_badge", "invalid JSON: nested deeper than 128 levels"));
  // The engine words these two itself.
  const std::string unconvertible =
      "invalid args for command `set_badge`: the arguments cannot be turned into JSON: ";
  for (const char* name : {"cycle", "pastTheEnginesLimit"}) {
    EXPECT_EQ(facts[name]["ok"], false) << name;
    EXPECT_TRUE(facts[name]["error"].get<std::string>().starts_with(unconvertible))
        << name << ": " << facts[name];
  }
  EXPECT_EQ(facts["numberAsCommand"],
            refused("invalid command name: expected a string, got number"));
  for (const char* name : {"surrogatePair", "escapeAsText", "undefinedMember"}) {
    EXPECT_EQ(facts[name], json::parse(R"({"ok": true, "value": null})")) << name;
  }
}

}  // namespace
}  // namespace brelm
