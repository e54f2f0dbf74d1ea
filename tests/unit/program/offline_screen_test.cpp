/*
 * Checks how the offline page's data address is built: the template holds its placeholder once,
 * the target address goes into the page's script as an escaped string literal, and the whole page
 * is percent-encoded except for a small set of characters. The helpers undo the encoding and cut
 * out the single line that assigns TARGET, so each case compares only that line.
 */
#include "src/navigation/offline_screen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brelm {
namespace {

// Decodes the percent-encoding of the data address back into the page.
std::string page_of(const std::string& address) {
  const std::string prefix = "data:text/html;charset=utf-8,";
  EXPECT_TRUE(address.starts_with(prefix));
  std::string page;
  for (std::size_t at = prefix.size(); at < address.size(); ++at) {
    // Each "%XY" is read as two hex digits and becomes one byte, and the index then skips those
    // two digits; e.g. "%3C" gives '<'. Every other character is copied as it is.
    if (address[at] == '%') {
      page.push_back(static_cast<char>(std::stoi(address.substr(at + 1, 2), nullptr, 16)));
      at += 2;
    } else {
      page.push_back(address[at]);
    }
  }
  return page;
}

std::string target_line(const std::string& page) {
  const auto start = page.find("var TARGET = ");
  EXPECT_NE(start, std::string::npos);
  // If no line feed follows, the length is npos minus start, so substr takes the rest of the page.
  return page.substr(start, page.find('\n', start) - start);
}

TEST(OfflineScreen, TemplateHoldsThePlaceholderOnce) {
  const std::string page(OFFLINE_HTML());
  const auto first = page.find("__TARGET__");
  ASSERT_NE(first, std::string::npos);
  // The search restarts one past the first hit, so any second placeholder later in the template
  // fails the test.
  EXPECT_EQ(page.find("__TARGET__", first + 1), std::string::npos);
}

TEST(OfflineScreen, TargetBecomesAScriptStringLiteral) {
  struct Case {
    const char* target;
    const char* line;
  };
  const Case cases[] = {
      {"https://app.example.com/", R"(var TARGET = "https://app.example.com/";)"},
      {R"(https://app.example.com/a?q=\x)", R"(var TARGET = "https://app.example.com/a?q=\\x";)"},
      {R"(https://app.example.com/"quoted")",
       R"(var TARGET = "https://app.example.com/\"quoted\"";)"},
      {"https://app.example.com/</script><b>",
       R"(var TARGET = "https://app.example.com/\u003c/script>\u003cb>";)"},
      {"https://app.example.com/?p=__TARGET__",
       R"(var TARGET = "https://app.example.com/?p=__TARGET__";)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(target_line(page_of(offline_page_address(c.target))), c.line) << c.target;
  }
}

TEST(OfflineScreen, PercentEncodesEveryByteButUnreservedOnes) {
  const std::string address = offline_page_address("https://app.example.com/ü ~.");
  EXPECT_NE(address.find("%0A"), std::string::npos);             // line feeds of the page
  EXPECT_NE(address.find("%20"), std::string::npos);             // spaces
  // The umlaut is its two UTF-8 bytes, each encoded; "%22" is the closing quote of the literal.
  EXPECT_NE(address.find("%C3%BC%20~.%22"), std::string::npos);  // ü, space, "~" and "." kept
  // The scan starts after "data:" because its colon is not in the allowed set; ';', '/', '=' and
  // ',' come from the media-type prefix.
  for (std::size_t at = std::string("data:").size(); at < address.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(address[at]);
    const bool allowed = std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
                         c == '%' || c == ';' || c == '/' || c == '=' || c == ',';
    ASSERT_TRUE(allowed) << "unexpected character at " << at;
  }
  EXPECT_TRUE(url::Url::parse(address)) << "the address must parse";
}

}  // namespace
}  // namespace brelm
