/*
 * Checks that set_query and set_fragment percent-encode their input for the scheme. nullopt
 * removes the component together with its delimiter, while an empty value leaves a bare delimiter.
 * After every change the href must reparse to the same parts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/url/url.hpp"

namespace brelm::url {
namespace {

Url parse_ok(std::string_view input) {
  auto url = Url::parse(input);
  EXPECT_TRUE(url.has_value()) << input;
  // On a parse failure about:blank is returned, so the caller's setter calls still run on a valid
  // Url after the failure is recorded.
  return url ? std::move(*url) : *Url::parse("about:blank");
}

// After a setter the href must be what parsing it gives, so the offsets stay right too.
void expect_consistent(const Url& url) {
  const auto reparsed = Url::parse(url.href());
  // ASSERT returns only from this helper, so the caller's loop goes on with its remaining cases.
  ASSERT_TRUE(reparsed.has_value()) << url.href();
  EXPECT_EQ(reparsed->href(), url.href());
  EXPECT_EQ(reparsed->path(), url.path());
  EXPECT_EQ(reparsed->query(), url.query());
  EXPECT_EQ(reparsed->fragment(), url.fragment());
}

TEST(UrlSetters, QueryIsEncodedForTheScheme) {
  struct Case {
    const char* url;
    std::optional<std::string_view> query;
    const char* href;
  };
  // Under https, space, ', ", <, > and # are encoded, but the non-special sc: scheme keeps '.
  // nullopt keeps the fragment. Tab, LF and CR are removed rather than encoded, and the two UTF-8
  // bytes become %C3%A9. mailto, with its opaque path, still takes a query.
  const Case cases[] = {
      {"https://a.example/p#frag", "x=1 2&y='\"<>#",
       "https://a.example/p?x=1%202&y=%27%22%3C%3E%23#frag"},
      {"sc://h/p", "it's", "sc://h/p?it's"},
      {"https://a.example/p?old#f", std::nullopt, "https://a.example/p#f"},
      {"https://a.example/p?old", "", "https://a.example/p?"},
      {"https://a.example/p", "t\ta\nb\r", "https://a.example/p?tab"},
      {"https://a.example/p", "\xC3\xA9", "https://a.example/p?%C3%A9"},
      {"mailto:x@example.com", "subject=hi", "mailto:x@example.com?subject=hi"},
  };
  for (const auto& c : cases) {
    Url url = parse_ok(c.url);
    url.set_query(c.query);
    EXPECT_EQ(url.href(), c.href) << c.url;
    expect_consistent(url);
  }
}

TEST(UrlSetters, FragmentIsEncoded) {
  struct Case {
    const char* url;
    std::optional<std::string_view> fragment;
    const char* href;
  };
  // In a fragment, space, backtick, < and > are encoded. A leading '#' in the value is kept, which
  // gives "##". An empty fragment leaves a trailing '#'.
  const Case cases[] = {
      {"https://a.example/p?q", "top `x` <y>", "https://a.example/p?q#top%20%60x%60%20%3Cy%3E"},
      {"https://a.example/p?q#old", std::nullopt, "https://a.example/p?q"},
      {"https://a.example/p#old", "#new", "https://a.example/p##new"},
      {"data:text/plain,x", "", "data:text/plain,x#"},
  };
  for (const auto& c : cases) {
    Url url = parse_ok(c.url);
    url.set_fragment(c.fragment);
    EXPECT_EQ(url.href(), c.href) << c.url;
    expect_consistent(url);
  }
}

TEST(UrlSetters, QueryAndFragmentTogether) {
  Url url = parse_ok("https://user:pw@a.example:8443/dir/file");
  // The fragment is set before the query, yet the query must still come out ahead of it, and the
  // userinfo and port must survive both edits.
  url.set_fragment("f");
  url.set_query("q=1");
  EXPECT_EQ(url.href(), "https://user:pw@a.example:8443/dir/file?q=1#f");
  EXPECT_EQ(url.query(), "q=1");
  EXPECT_EQ(url.fragment(), "f");
  EXPECT_EQ(url.path(), "/dir/file");
  EXPECT_EQ(url.port(), 8443);
  url.set_query(std::nullopt);
  url.set_fragment(std::nullopt);
  EXPECT_EQ(url.href(), "https://user:pw@a.example:8443/dir/file");
  expect_consistent(url);
}

TEST(UrlSetters, OpaquePathKeepsItsEscapedTrailingSpace) {
  // The space before '?' is stored as %20 when parsing. Dropping the query therefore leaves the
  // path unchanged, and the reparse gives the same href.
  Url url = parse_ok("sc:opaque ?q");
  EXPECT_EQ(url.path(), "opaque%20");
  url.set_query(std::nullopt);
  EXPECT_EQ(url.href(), "sc:opaque%20");
  expect_consistent(url);
}

}  // namespace
}  // namespace brelm::url
