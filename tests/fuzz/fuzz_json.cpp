// The JSON reader and the typed reads behind every page call's arguments: any text either parses or
// gives a one-line message; a parsed value written compactly parses back to the same value; what
// the quick reader accepts, nlohmann's reader reads as the same value; and every text that may
// reach the page is valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "base/json/describe.hpp"
#include "base/json/fast_parse.hpp"
#include "base/json/parse.hpp"
#include "base/json/readers.hpp"
#include "base/json/write.hpp"
#include "base/text/utf8.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using brelm::fuzz::require;
namespace json = brelm::json;

template <class T>
void require_valid_failure(const std::expected<T, std::string>& read) {
  if (!read) require(brelm::text::is_valid_utf8(read.error()));
}

void read_every_way(const nlohmann::json& value) {
  require(brelm::text::is_valid_utf8(json::describe(value)));
  require_valid_failure(json::read_string(value));
  require_valid_failure(json::read_optional_string(&value));
  require_valid_failure(json::read_i64(value));
  require_valid_failure(json::read_optional_i64(&value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = brelm::fuzz::as_text(data, size);
  if (const auto quick = json::parse_valid_text(text)) {
    const auto careful = nlohmann::json::parse(text, nullptr, false);
    require(!careful.is_discarded() && careful == *quick);
  }
  const auto parsed = json::parse(text);
  if (!parsed) {
    require(!parsed.error().empty() && parsed.error().find('\n') == std::string::npos);
    require(brelm::text::is_valid_utf8(parsed.error()));
    return 0;
  }
  const std::string written = json::dump_compact(*parsed);
  require(brelm::text::is_valid_utf8(written));
  const auto again = json::parse(written);
  require(again.has_value() && *again == *parsed);

  read_every_way(*parsed);
  if (parsed->is_structured()) {
    for (const auto& element : *parsed) read_every_way(element);
  }
  if (parsed->is_object()) {
    for (const auto& [name, member] : parsed->items()) {
      require(json::member(*parsed, name) == &member);
    }
  }
  return 0;
}
