#include "base/text/quoted.hpp"

#include <gtest/gtest.h>

namespace brelm::text {
namespace {

struct QuotedCase {
  std::string_view text;
  std::string_view shown;
  const char* why;
};

// The why text of each row is printed when it fails, naming the row. For "e" with an accent only
// the mark is escaped, while the spacing mark U+0903 passes unchanged.
const QuotedCase quoted_cases[] = {
    {"", R"("")", "empty"},
    {"plain text", R"("plain text")", "ASCII letters and the space"},
    {R"(a"b)", R"("a\"b")", "double quote"},
    {R"(a\b)", R"("a\\b")", "backslash"},
    {"a\tb", R"("a\tb")", "tab"},
    {"a\rb", R"("a\rb")", "carriage return"},
    {"a\nb", R"("a\nb")", "line feed"},
    {std::string_view("a\0b", 3), R"("a\0b")", "NUL"},
    {"\x07", R"("\u{7}")", "bell, another control"},
    {"\x1B[0m", R"("\u{1b}[0m")", "escape"},
    {"\x7F", R"("\u{7f}")", "delete"},
    {"\u0085", R"("\u{85}")", "next line, a C1 control"},
    {"'", R"("'")", "single quote needs nothing"},
    {"e\u0301", R"("e\u{301}")", "combining acute accent"},
    {"\u0301", R"("\u{301}")", "combining mark alone"},
    {"\u20DD", R"("\u{20dd}")", "enclosing mark"},
    {"\uFF9E", R"("\u{ff9e}")", "halfwidth voiced mark: a letter that extends a grapheme"},
    {"\u00E9", "\"\u00E9\"", "precomposed letter with accent"},
    {"\u4E2D\u6587", "\"\u4E2D\u6587\"", "Chinese"},
    {"\U0001F600", "\"\U0001F600\"", "plain emoji"},
    {"\u0903", "\"\u0903\"", "spacing mark that does not extend"},
    {"\u0378", R"("\u{378}")", "unassigned"},
    {"\uFFFF", R"("\u{ffff}")", "noncharacter"},
    {"\uE000", R"("\u{e000}")", "private use"},
    {"\u00AD", R"("\u{ad}")", "soft hyphen, a format character"},
    {"\u200B", R"("\u{200b}")", "zero width space"},
    {"\uFEFF", R"("\u{feff}")", "byte order mark"},
    {"\u2028", R"("\u{2028}")", "line separator"},
    {"\u2029", R"("\u{2029}")", "paragraph separator"},
    {"\u00A0", R"("\u{a0}")", "no-break space"},
    {"\u3000", R"("\u{3000}")", "ideographic space"},
    {"\U000E0001", R"("\u{e0001}")", "language tag"},
    {"a\xFF"
     "b",
     "\"a\uFFFD"
     "b\"",
     "malformed byte"},
};

TEST(Quoted, ShowsEachCharacterAsMessagesDo) {
  // EXPECT rather than ASSERT, so every failing row is reported in one run.
  for (const auto& c : quoted_cases) {
    EXPECT_EQ(quoted(c.text), c.shown) << c.why;
  }
}

}  // namespace
}  // namespace brelm::text
