#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/url/host.hpp"

namespace brelm::url::detail {

// True when the last dot-separated label of an ASCII domain looks numeric, which makes the whole
// host an IPv4 address (and a failure when it is not a valid one).
bool ends_in_a_number(std::string_view domain);

// Accepts the forms browsers accept: 1 to 4 parts, each decimal, octal (leading 0) or hex (0x).
std::optional<Ipv4Address> parse_ipv4(std::string_view input);
void append_ipv4(std::string& out, Ipv4Address address);

// `input` is the text between the brackets.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
// Shortest form: lower-case hex, the first longest run of two or more zero groups as "::".
void append_ipv6(std::string& out, const Ipv6Address& address);

}  // namespace brelm::url::detail
