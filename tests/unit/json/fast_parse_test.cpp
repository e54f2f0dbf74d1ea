#include "base/json/fast_parse.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json/parse.hpp"

namespace brelm::json {
namespace {

// Each value as the careful reader makes it, node by node: the same values of the same types.
void expect_same_nodes(const nlohmann::json& quick, const nlohmann::json& careful,
                       const std::string& where) {
  ASSERT_EQ(quick.type(), careful.type()) << where;
  ASSERT_EQ(quick, careful) << where;
  if (quick.is_object()) {
    for (const auto& [name, value] : careful.items()) {
      expect_same_nodes(quick.at(name), value, where + "." + name);
    }
  } else if (quick.is_array()) {
    for (std::size_t at = 0; at < careful.size(); ++at) {
      expect_same_nodes(quick[at], careful[at], where + "[" + std::to_string(at) + "]");
    }
  }
}

nlohmann::json nested(std::size_t depth) {
  return depth == 0 ? nlohmann::json::array() : nlohmann::json::array({nested(depth - 1)});
}

TEST(FastParse, ReadsWhatTheCarefulReaderReadsTheSameWay) {
  const std::string texts[] = {
      "0",
      "5",
      "-3",
      "9223372036854775808",
      "18446744073709551615",
      "-9223372036854775808",
      "1.0",
      "-0.0",
      "-0.5",
      "1e2",
      "2.5E-3",
      "true",
      "null",
      R"("a\u0000b\"\\\/\t")",
      R"("é😀")",
      R"({"b":1,"a":2,"a":[3,{"x":-4}],"":null})",
      R"({"m":{"k":[1]},"m":{"k":[2],"z":0}})",
      R"([ 1 , "menu-1", {"id":"x-0.5"} ])",
      nested(127).dump(),
  };
  for (const std::string& text : texts) {
    const auto quick = parse_valid_text(text);
    ASSERT_TRUE(quick.has_value()) << text;
    expect_same_nodes(*quick, nlohmann::json::parse(text), text);
  }
}

// Texts the quick reader cannot judge alone: the careful one words their faults, reads what it
// alone accepts, and keeps the sign of -0 (simdjson makes it the unsigned 0).
TEST(FastParse, LeavesToTheCarefulReaderWhatItCannotJudgeAlone) {
  const std::string texts[] = {
      "",
      "[1,]",
      "-0",
      "[1,-0]",
      R"({"a":"x-0"})",
      "\xEF\xBB\xBF[1]",
      "18446744073709551616",
      "-9223372036854775809",
      "1e400",
      R"("\ud800")",
      "\"a\tb\"",
      "\"\xff\"",
      "[1] x",
      nested(128).dump(),
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(parse_valid_text(text).has_value()) << text;
  }
  EXPECT_EQ(parse("-0")->type(), nlohmann::json::value_t::number_integer);
  EXPECT_EQ(parse("\xEF\xBB\xBF[1]"), nlohmann::json::array({1}));
  EXPECT_TRUE(parse(nested(127).dump()).has_value());
  EXPECT_FALSE(parse(nested(128).dump()).has_value());
}

}  // namespace
}  // namespace brelm::json
