/*
 * Sends page commands to the started program through the headless backend, as calls from a page of
 * the home origin, and checks both the page's answer and what the backend recorded: badge,
 * addresses opened outside, navigations, prints and the exit request. The cases cover set_badge,
 * open_url, quit_app and print_page, the exact texts that refuse bad arguments, errors that the
 * backend is told to produce with set_failure and passes on, and a call from another origin.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_fixture.hpp"

namespace brelm {
namespace {

using shell::headless::PageAnswer;
using shell::headless::PageCall;

class PageCommands : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    start();
  }

  // A call from a page of the home origin; gives the page's answer.
  PageAnswer call(const std::string& command, const std::string& arguments) {
    // The parse result is used unchecked, so each test must pass valid JSON text.
    auto outcome = backend().invoke(PageCall{.command = command,
                                             .args = *shell::JsonArgs::parse(arguments),
                                             .page = "https://app.example.com/inbox"});
    const auto answer = outcome.wait();
    EXPECT_TRUE(answer) << command << " was not answered";
    // A call left unanswered gives a default answer, so the test goes on and fails on its own
    // checks.
    return answer.value_or(PageAnswer{});
  }

  static std::string rejection(const PageAnswer& answer) {
    EXPECT_FALSE(answer.ok);
    // A string rejection comes back as its text; any other value as its JSON dump.
    return answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
  }
};

TEST_F(PageCommands, SetBadgeShowsPositiveCountsAndClearsOtherwise) {
  struct Case {
    const char* arguments;
    std::optional<std::int64_t> badge;
  };
  // Cases alternate a shown count with one that is zero, negative, null, missing or not an object,
  // so each clearing case follows a visible badge and proves it is cleared rather than kept. Those
  // calls still succeed.
  const Case cases[] = {{R"({"count": 5})", 5}, {R"({"count": 0})", std::nullopt},
                        {R"({"count": 7})", 7}, {R"({"count": -3})", std::nullopt},
                        {R"({"count": 9})", 9}, {R"({"count": null})", std::nullopt},
                        {R"({"count": 2})", 2}, {R"({})", std::nullopt},
                        {R"({"count": 4})", 4}, {R"([1, 2])", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_TRUE(call("set_badge", c.arguments).ok) << c.arguments;
    EXPECT_EQ(backend().badge(), c.badge) << c.arguments;
  }
}

TEST_F(PageCommands, SetBadgeRefusesWhatIsNotAnInteger) {
  // A badge of 3 is set first so each refused call can be seen to leave it.
  ASSERT_TRUE(call("set_badge", R"({"count": 3})").ok);
  const std::pair<const char*, const char*> cases[] = {
      {R"({"count": 2.5})",
       "invalid args `count` for command `set_badge`: invalid type: floating point `2.5`, expected "
       "i64"},
      {R"({"count": "5"})",
       "invalid args `count` for command `set_badge`: invalid type: string \"5\", expected i64"},
      {R"({"count": 9223372036854775808})",
       "invalid args `count` for command `set_badge`: invalid value: integer "
       "`9223372036854775808`, "
       "expected i64"},
      {R"({"count": true})",
       "invalid args `count` for command `set_badge`: invalid type: boolean `true`, expected i64"},
  };
  for (const auto& [arguments, text] : cases) {
    EXPECT_EQ(rejection(call("set_badge", arguments)), text) << arguments;
    EXPECT_EQ(backend().badge(), 3) << "a refused call leaves the badge as it was";
  }
}

TEST_F(PageCommands, OpenUrlOpensOnlyOutsideAddresses) {
  EXPECT_TRUE(call("open_url", R"({"url": "mailto:team@example.com"})").ok);
  EXPECT_TRUE(call("open_url", R"({"url": "HTTPS://Docs.Example.ORG/a b"})").ok);
  // The opener gets the parsed form: scheme and host lower-cased and the space percent-encoded.
  EXPECT_EQ(
      backend().opened_addresses(),
      (std::vector<std::string>{"mailto:team@example.com", "https://docs.example.org/a%20b"}));

  const std::pair<const char*, const char*> refused[] = {
      {R"({"url": "https://app.example.com:443/x"})",
       "not opened outside the app: https://app.example.com/x"},
      {R"({"url": "file:///etc/passwd"})", "not opened outside the app: file:///etc/passwd"},
      {R"({"url": "/relative/path"})", "relative URL without a base"},
      {R"({"url": "https://exa mple.com/"})", "invalid domain character"},
      {R"({})",
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {R"([])",
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {R"({"url": null})",
       "invalid args `url` for command `open_url`: invalid type: null, expected a string"},
      {R"({"url": 42})",
       "invalid args `url` for command `open_url`: invalid type: integer `42`, expected a string"},
  };
  for (const auto& [arguments, text] : refused) {
    EXPECT_EQ(rejection(call("open_url", arguments)), text) << arguments;
  }
  // Only the two earlier calls opened anything; no refused call adds an address.
  EXPECT_EQ(backend().opened_addresses().size(), 2U);
  EXPECT_TRUE(backend().window("main")->navigations.empty()) << "the window never navigates";
}

TEST_F(PageCommands, OpenUrlPassesOnTheOpenersError) {
  // The backend's opener is made to fail, and its text reaches the page unchanged.
  backend().set_failure(shell::headless::Operation::OpenWithDefaultHandler, "no handler for tel");
  EXPECT_EQ(rejection(call("open_url", R"({"url": "tel:+15550100"})")), "no handler for tel");
}

TEST_F(PageCommands, BytesPayloadIsRefusedByKey) {
  // A bytes payload instead of JSON is refused for the missing key, with its own text.
  auto outcome = backend().invoke(PageCall{
      .command = "open_url", .args = shell::Bytes{1, 2, 3}, .page = "https://app.example.com/"});
  const auto answer = outcome.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(rejection(*answer),
            "invalid args `url` for command `open_url`: command open_url expected a value for key "
            "url but the IPC call used a bytes payload");
}

TEST_F(PageCommands, QuitAppSavesTheLastPageThenAsksToExit) {
  // The window needs a current page for quit_app to save; the saved text keeps path and query but
  // drops the fragment.
  backend().load_page("main", *url::Url::parse("https://app.example.com/projects/42?tab=files#x"));
  EXPECT_TRUE(call("quit_app", R"({"ignored": true})").ok);
  EXPECT_EQ(read_last_page(), "/projects/42?tab=files");
  // The exit request goes through the loop, after the page has its answer.
  EXPECT_FALSE(backend().exit_requested());
  // Running the loop's queued work is what turns the request into an exit.
  backend().run_pending();
  EXPECT_TRUE(backend().exit_requested());
}

TEST_F(PageCommands, PrintPagePrintsTheCallingPage) {
  // Both "null" and an empty object are accepted, since print_page reads no arguments.
  EXPECT_TRUE(call("print_page", "null").ok);
  EXPECT_EQ(backend().window("main")->prints, 1);
  backend().set_failure(shell::headless::Operation::Print, "printing is not available");
  EXPECT_EQ(rejection(call("print_page", "{}")), "printing is not available");
}

TEST_F(PageCommands, CommandsFromAnotherOriginNeverRun) {
  // The origin check comes first: the page's origin differs from home, so the command is refused
  // and the badge is never set.
  auto outcome = backend().invoke(PageCall{.command = "set_badge",
                                           .args = shell::JsonArgs(nlohmann::json{{"count", 4}}),
                                           .page = "https://elsewhere.example/"});
  const auto answer = outcome.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(rejection(*answer), "Command set_badge not allowed by ACL");
  EXPECT_EQ(backend().badge(), std::nullopt);
}

}  // namespace
}  // namespace brelm
