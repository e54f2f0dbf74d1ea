/*
 * Tests to_json_string, which quotes text as a JSON string literal, and dump_compact, which writes
 * a whole value without spaces. Written texts are parsed back to confirm they hold the same value.
 */
#include "base/json/write.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support.hpp"

namespace brelm::json {
namespace {

struct LiteralCase {
  std::string_view text;
  std::string_view literal;
};

// Only the quote, backslash, C0 controls, U+2028 and U+2029 are escaped, with lowercase hex where
// no short escape exists. DEL, slash, non-ASCII text and "</script>" pass through unchanged.
const LiteralCase literal_cases[] = {
    {"", R"("")"},
    {"plain", R"("plain")"},
    {R"(a"b)", R"("a\"b")"},
    {R"(a\b)", R"("a\\b")"},
    {"/", R"("/")"},
    {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
    {std::string_view("\0", 1), R"("\u0000")"},
    {"\x01\x1F", R"("\u0001\u001f")"},
    {"\x7F", "\"\x7F\""},
    {"\u2028\u2029", R"("\u2028\u2029")"},
    {"caf\u00E9 \u4E2D \U0001F600 e\u0301", "\"caf\u00E9 \u4E2D \U0001F600 e\u0301\""},
    {"</script>", R"("</script>")"},
};

TEST(ToJsonString, EscapesWhatJsonAndScriptsNeed) {
  for (const auto& c : literal_cases) {
    EXPECT_EQ(to_json_string(c.text), c.literal) << c.text;
    EXPECT_EQ(parsed(to_json_string(c.text)), std::string(c.text)) << c.text;
  }
}

TEST(ToJsonString, WritesMalformedBytesAsReplacementCharacters) {
  EXPECT_EQ(to_json_string("a\xFF"
                           "b\xC3"),
            "\"a\uFFFDb\uFFFD\"");
  // A surrogate encoded in UTF-8 is malformed, and each of its three bytes becomes its own
  // replacement character.
  EXPECT_EQ(to_json_string("\xED\xA0\x80"), "\"\uFFFD\uFFFD\uFFFD\"");
}

TEST(DumpCompact, WritesWithoutSpacesInHeldOrder) {
  const std::string_view text = R"( { "z" : [ 1 , -2 , 2.5 , 100.0 , 1e16 , 18446744073709551615 ] ,
      "a" : { "s" : "x\u2028\"y" , "n" : null , "t" : true , "f" : false } , "e" : [ ] , "o" : { } } )";
  const auto value = parsed(text);
  const std::string compact = dump_compact(value);
  // Keys come out in the held byte order, not the input order. Numbers keep their integer or float
  // form, as 100.0 and the unsigned maximum show.
  EXPECT_EQ(compact, R"({"a":{"f":false,"n":null,"s":"x\u2028\"y","t":true},"e":[],"o":{},)"
                     R"("z":[1,-2,2.5,100.0,1e16,18446744073709551615]})");
  EXPECT_EQ(parsed(compact), value);
}

TEST(DumpCompact, WritesScalarsAndNonFiniteDoubles) {
  EXPECT_EQ(dump_compact(nullptr), "null");
  EXPECT_EQ(dump_compact("a\nb"), R"("a\nb")");
  EXPECT_EQ(dump_compact(-0.0), "-0.0");
  EXPECT_EQ(dump_compact(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  // NaN and infinity have no JSON form and are written as null.
  EXPECT_EQ(dump_compact({1.0, std::nan(""), std::numeric_limits<double>::infinity()}),
            "[1.0,null,null]");
}

}  // namespace
}  // namespace brelm::json
