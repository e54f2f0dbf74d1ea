#pragma once

#include <expected>
#include <string_view>

#include "base/url/parse_error.hpp"
#include "base/url/url_record.hpp"

namespace brelm::url {
class Url;
}

namespace brelm::url::detail {

// The state machine: one pass over the input, building the components of the URL.
std::expected<UrlRecord, ParseErrorKind> parse_url_record(std::string_view input, const Url* base);

// Drops tabs and newlines, which the parser ignores wherever they appear.
std::string_view without_tabs_and_newlines(std::string_view input, std::string& storage);

}  // namespace brelm::url::detail
