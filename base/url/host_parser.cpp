/*
 * Turns the host text of an authority into a Host. Bracketed input goes to the IPv6 parser
 * whichever kind of URL it comes from. Opaque hosts are checked against the forbidden host
 * characters and percent-encoded. Domain hosts are percent-decoded, checked, converted by
 * domain_to_ascii, checked again, and read as IPv4 when their last label looks numeric. Each
 * failure maps to a ParseErrorKind.
 */
#include "base/url/host_parser.hpp"

#include "base/url/idna.hpp"
#include "base/url/ip_address.hpp"
#include "base/url/percent_encoding.hpp"

namespace brelm::url::detail {

namespace {

bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // The domain set is the host set plus the C0 controls, '%' and DEL.
  return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// '<' and '>' may still turn into something valid when IDNA composes them with a following
// U+0338; every other forbidden ASCII byte survives IDNA and makes the host invalid anyway.
bool has_forbidden_domain_code_point_before_idna(std::string_view domain) {
  for (char c : domain) {
    if (c != '<' && c != '>' && is_forbidden_domain_code_point(c)) {
      return true;
    }
  }
  return false;
}

bool has_forbidden_domain_code_point(std::string_view domain) {
  for (char c : domain) {
    if (is_forbidden_domain_code_point(c)) {
      return true;
    }
  }
  return false;
}

std::expected<Host, ParseErrorKind> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) {
      return std::unexpected(ParseErrorKind::InvalidDomainCharacter);
    }
  }
  if (input.empty()) {
    return Host(EmptyHost{});
  }
  std::string text;
  text.reserve(input.size());
  append_percent_encoded(text, input, kC0ControlSet);
  return Host(OpaqueHost{std::move(text)});
}

std::expected<Host, ParseErrorKind> parse_domain_host(std::string_view input) {
  std::string decoded;
  const std::string_view domain =
      input.find('%') == std::string_view::npos ? input : (decoded = percent_decode(input));
  if (has_forbidden_domain_code_point_before_idna(domain)) {
    return std::unexpected(ParseErrorKind::InvalidDomainCharacter);
  }
  auto ascii = domain_to_ascii(domain);
  if (!ascii) {
    return std::unexpected(ParseErrorKind::InvalidInternationalDomainName);
  }
  // This second check catches what survived or came out of IDNA, including any '<' or '>' that did
  // not compose away.
  if (has_forbidden_domain_code_point(*ascii)) {
    return std::unexpected(ParseErrorKind::InvalidDomainCharacter);
  }
  // A host such as "example.1" must be a valid IPv4 address, so a failure here reports
  // InvalidIpv4Address instead of falling back to a domain.
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) {
      return std::unexpected(ParseErrorKind::InvalidIpv4Address);
    }
    return Host(*address);
  }
  return Host(DomainName{std::move(*ascii)});
}

}  // namespace

std::expected<Host, ParseErrorKind> parse_host(std::string_view input, bool is_opaque) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']') || input.size() < 2) {
      return std::unexpected(ParseErrorKind::InvalidIpv6Address);
    }
    // The brackets are stripped, so the IPv6 parser sees only the text between them.
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) {
      return std::unexpected(ParseErrorKind::InvalidIpv6Address);
    }
    return Host(*address);
  }
  if (is_opaque) {
    return parse_opaque_host(input);
  }
  return parse_domain_host(input);
}

}  // namespace brelm::url::detail
