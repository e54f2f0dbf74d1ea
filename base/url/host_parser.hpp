#pragma once

#include <expected>
#include <string_view>

#include "base/url/host.hpp"
#include "base/url/parse_error.hpp"

namespace brelm::url::detail {

// Parses the host text of an authority. Special URLs (`is_opaque` false) get a domain, IPv4 or
// IPv6 address; other URLs get an opaque host unless the text is a bracketed IPv6 address.
std::expected<Host, ParseErrorKind> parse_host(std::string_view input, bool is_opaque);

}  // namespace brelm::url::detail
