/*
 * Checks the wording that names a parsed JSON value, and the error sentences built from that
 * wording. describe gives a kind word followed by the value for scalars, and only the kind for
 * sequences and maps. The error helpers place such descriptions, or ready-made texts, into fixed
 * sentence patterns. Inputs go through parsed from support.hpp, so a text that fails to parse also
 * fails the test.
 */
#include "base/json/describe.hpp"

#include <gtest/gtest.h>

#include <array>

#include "base/json/errors.hpp"
#include "support.hpp"

namespace brelm::json {
namespace {

TEST(Describe, NamesEachKindOfValue) {
  struct Case {
    std::string_view json_text;
    std::string_view description;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-3", "integer `-3`"},
      {"0", "integer `0`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"18446744073709551616", "floating point `1.8446744073709552e19`"},
      {"2.5", "floating point `2.5`"},
      {"100.0", "floating point `100.0`"},
      {"1e21", "floating point `1e21`"},
      {"1e16", "floating point `1e16`"},
      {"1.5e300", "floating point `1.5e300`"},
      {"0.1", "floating point `0.1`"},
      {"1e-7", "floating point `1e-7`"},
      {"-0.0", "floating point `-0.0`"},
      {R"("")", R"(string "")"},
      {R"("a\"b\\c")", R"(string "a\"b\\c")"},
      {R"("e\u0301 é\t\u0007")", R"(string "e\u{301} é\t\u{7}")"},
      {"[]", "sequence"},
      {"[1,2]", "sequence"},
      {"{}", "map"},
      {R"({"a":1})", "map"},
  };
  for (const auto& c : cases) {
    // Streaming the input names the failing case, since every failure inside the loop reports the
    // same line.
    EXPECT_EQ(describe(parsed(c.json_text)), c.description) << c.json_text;
  }
}

TEST(ErrorTexts, ReadAsTheCallersCompareThem) {
  EXPECT_EQ(invalid_type(parsed("2.5"), "i64"), "invalid type: floating point `2.5`, expected i64");
  EXPECT_EQ(invalid_type(parsed(R"("a\"b")"), "a boolean"),
            R"(invalid type: string "a\"b", expected a boolean)");
  // The _text forms take a description that is already written, so callers can name something that
  // is not a parsed value.
  EXPECT_EQ(invalid_type_text("map", "a string"), "invalid type: map, expected a string");
  EXPECT_EQ(invalid_value(parsed("9223372036854775808"), "i64"),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(invalid_value_text("string \"x\"", "a URL"),
            "invalid value: string \"x\", expected a URL");
  EXPECT_EQ(invalid_length(2, "a tuple of size 3"), "invalid length 2, expected a tuple of size 3");
  EXPECT_EQ(missing_field("id"), "missing field `id`");
}

// The list form depends on the count. Three or more names follow "one of" and are separated by
// commas. Two are joined by "or", one stands alone, and an empty list gives a fixed phrase.
TEST(ErrorTexts, UnknownVariantListsTheNames) {
  EXPECT_EQ(unknown_variant("Item", std::array<std::string_view, 3>{"item", "separator", "native"}),
            "unknown variant `Item`, expected one of `item`, `separator`, `native`");
  EXPECT_EQ(unknown_variant("x", std::array<std::string_view, 4>{"a", "b", "c", "d"}),
            "unknown variant `x`, expected one of `a`, `b`, `c`, `d`");
  EXPECT_EQ(unknown_variant("x", std::array<std::string_view, 2>{"a", "b"}),
            "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(unknown_variant("x", std::array<std::string_view, 1>{"a"}),
            "unknown variant `x`, expected `a`");
  EXPECT_EQ(unknown_variant("x", {}), "unknown variant `x`, expected there are no variants");
}

}  // namespace
}  // namespace brelm::json
