/*
 * Tests the command permission check. allowed builds a request from a command, a window label and
 * a page address, then asks detail::command_allowed whether the context's permission table lets it
 * through. A parameterised suite runs every granted command against many pages. Other tests cover
 * window labels, exact command names, which pages count as local, local versus origin grants,
 * label patterns, and denials overriding grants.
 */
#include "shell/core/capability_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/shell/test_app.hpp"

namespace brelm::shell {
namespace {

using testing::granted_commands;
using testing::parse;

// The window label is also used as the webview label, so a grant naming either list is matched
// against the same label.
bool allowed(const Context& context, const std::string& command, const std::string& page,
             const std::string& window = "main") {
  const url::Url address = parse(page);
  return detail::command_allowed(
      context.permissions.table, context.config,
      {.command = command, .window_label = window, .webview_label = window, .page = address});
}

struct PageCase {
  const char* page;
  // Each page lets every granted command through or refuses all of them; no page splits them.
  bool all_eight;  // otherwise none
};

class PageRule : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageRule, LetsThroughAllEightCommandsOrNone) {
  const Context context = testing::program_context();
  for (const std::string& command : granted_commands()) {
    EXPECT_EQ(allowed(context, command, GetParam().page), GetParam().all_eight)
        << command << " from " << GetParam().page;
  }
}

// The host is compared without regard to case, and an explicit :443 matches the https default; any
// other scheme, host or port refuses every command.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageRule,
    ::testing::Values(
        // The production origin, whatever the path, query and fragment; a written-out :443 is the
        // default port.
        PageCase{"https://app.brelm.test/", true},
        PageCase{"https://app.brelm.test/inbox/42?tab=files&x=1#top", true},
        PageCase{"https://app.brelm.test:443/settings", true},
        PageCase{"https://APP.brelm.test/", true},
        // The development server, on port 9000 only.
        PageCase{"http://dev.brelm.test:9000/", true},
        PageCase{"http://dev.brelm.test:9000/a/b?c#d", true},
        PageCase{"http://dev.brelm.test:9001/", false}, PageCase{"http://dev.brelm.test/", false},
        PageCase{"https://dev.brelm.test:9000/", false},
        // The shell's own pages are local.
        PageCase{"shell://localhost/index.html", true},
        // Everything else in the main window: the production host over plain HTTP or another port,
        // another origin the link policy keeps in the app, the offline screen.
        PageCase{"http://app.brelm.test/", false}, PageCase{"https://app.brelm.test:8443/", false},
        PageCase{"https://accounts.example.org/signin", false},
        PageCase{"https://sub.app.brelm.test/", false},
        PageCase{"data:text/html,<p>offline</p>", false}, PageCase{"about:blank", false},
        PageCase{"shell://otherhost/index.html", false}));

// The test context grants only to the window labelled "main", and labels are compared
// case-sensitively, so "Main" is refused.
TEST(CapabilityCheck, RefusesEveryPageInAWindowWithAnotherLabel) {
  const Context context = testing::program_context();
  for (const char* page : {"https://app.brelm.test/", "http://dev.brelm.test:9000/"}) {
    EXPECT_FALSE(allowed(context, "set_menu", page, "settings")) << page;
    EXPECT_FALSE(allowed(context, "set_menu", page, "Main")) << page;
  }
}

// Case changes, surrounding whitespace, a newline, a hyphen for the underscore, an empty name and
// names the table does not grant, plugin-prefixed ones included, are all refused. No normalisation
// happens before the lookup.
TEST(CapabilityCheck, LooksCommandsUpByteForByte) {
  const Context context = testing::program_context();
  const std::string page = "https://app.brelm.test/";
  for (const char* command :
       {"Set_Menu", "SET_MENU", "set_menu ", " set_menu", "set-menu", "set_menu\n", "",
        "unknown_command", "plugin:opener|open_url", "plugin:window|close",
        "plugin:window-state|save_window_state", "plugin:updater|check"}) {
    EXPECT_FALSE(allowed(context, command, page)) << '"' << command << '"';
  }
}

TEST(CapabilityCheck, ProductionPagesAreLocalAndDevelopmentPagesRemote) {
  const Context context = testing::program_context();
  EXPECT_TRUE(detail::is_local_page(parse("https://app.brelm.test/x?y#z"), context.config));
  EXPECT_TRUE(detail::is_local_page(parse("shell://localhost/"), context.config));
  EXPECT_FALSE(detail::is_local_page(parse("http://dev.brelm.test:9000/"), context.config));
  EXPECT_FALSE(detail::is_local_page(parse("http://app.brelm.test/"), context.config));

  Context without_start = context;
  without_start.config.build.frontend_dist.reset();
  // The production origin counts as local only while frontend_dist is set; once it is reset, the
  // same address is remote.
  EXPECT_FALSE(detail::is_local_page(parse("https://app.brelm.test/"), without_start.config));
}

TEST(CapabilityCheck, ALocalGrantDoesNotCoverRemotePagesNorTheOtherWayRound) {
  Context context = testing::program_context();
  auto production = OriginPattern::parse("https://app.brelm.test");
  ASSERT_TRUE(production);
  // Replaces the table with two grants for "main": one for local pages and one for the production
  // origin pattern.
  context.permissions.table.allowed = {
      {"local_only", {{.origin = LocalOrigin{}, .windows = {"main"}, .webviews = {}}}},
      {"pattern_only", {{.origin = *production, .windows = {"main"}, .webviews = {}}}}};
  // The production origin is local, so only the local grant applies to it.
  EXPECT_TRUE(allowed(context, "local_only", "https://app.brelm.test/"));
  // The pattern grant does not apply, because a local page is matched only by LocalOrigin grants.
  EXPECT_FALSE(allowed(context, "pattern_only", "https://app.brelm.test/"));
  // A remote page gets nothing from a LocalOrigin grant.
  EXPECT_FALSE(allowed(context, "local_only", "http://dev.brelm.test:9000/"));
}

TEST(CapabilityCheck, MatchesWindowOrWebViewLabelPatterns) {
  Context context = testing::program_context();
  context.permissions.table.allowed = {
      {"by_window", {{.origin = LocalOrigin{}, .windows = {"doc-*"}, .webviews = {}}}},
      {"by_webview", {{.origin = LocalOrigin{}, .windows = {}, .webviews = {"view-?"}}}}};
  const url::Url page = parse("https://app.brelm.test/");
  const auto check = [&](const char* command, const char* window, const char* webview) {
    return detail::command_allowed(
        context.permissions.table, context.config,
        {.command = command, .window_label = window, .webview_label = webview, .page = page});
  };
  // "*" matches any run of characters, so "doc-1" fits; the window pattern is not tried against
  // the webview label, so the next check fails.
  EXPECT_TRUE(check("by_window", "doc-1", "x"));
  EXPECT_FALSE(check("by_window", "main", "doc-1"));
  EXPECT_TRUE(check("by_webview", "main", "view-a"));
  // "?" matches exactly one character, so "view-ab" does not fit.
  EXPECT_FALSE(check("by_webview", "main", "view-ab"));
}

TEST(CapabilityCheck, ADeniedGrantWinsOverAnAllowedOne) {
  Context context = testing::program_context();
  // The denial covers every window, since "*" matches any label.
  context.permissions.table.denied = {
      {"set_menu", {{.origin = LocalOrigin{}, .windows = {"*"}, .webviews = {}}}}};
  EXPECT_FALSE(allowed(context, "set_menu", "https://app.brelm.test/"));
  // The denial names local pages only: the development server keeps the command.
  EXPECT_TRUE(allowed(context, "set_menu", "http://dev.brelm.test:9000/"));
  // Only set_menu is denied; other granted commands are untouched.
  EXPECT_TRUE(allowed(context, "set_badge", "https://app.brelm.test/"));
}

}  // namespace
}  // namespace brelm::shell
