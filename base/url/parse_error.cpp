/*
 * Maps each parse error kind to a fixed English message for display.
 */
#include "base/url/parse_error.hpp"

namespace brelm::url {

std::string_view ParseError::message() const {
  switch (kind) {
    case ParseErrorKind::EmptyHost:
      return "empty host";
    case ParseErrorKind::InvalidInternationalDomainName:
      return "invalid international domain name";
    case ParseErrorKind::InvalidPort:
      return "invalid port number";
    case ParseErrorKind::InvalidIpv4Address:
      return "invalid IPv4 address";
    case ParseErrorKind::InvalidIpv6Address:
      return "invalid IPv6 address";
    case ParseErrorKind::InvalidDomainCharacter:
      return "invalid domain character";
    case ParseErrorKind::RelativeUrlWithoutBase:
      return "relative URL without a base";
    case ParseErrorKind::Overflow:
      return "URLs more than 4 GB are not supported";
  }
  // Reached only for a value outside the listed kinds, such as one cast from an integer; the
  // caller still gets a generic message.
  return "invalid URL";
}

}  // namespace brelm::url
