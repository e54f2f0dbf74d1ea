#pragma once

#include <string_view>

namespace brelm::url {

// Why a parse failed. Several failure points of the parser share a kind: callers show the text
// to people and branch on the kind, so the kinds stay coarse.
enum class ParseErrorKind {
  EmptyHost,
  InvalidInternationalDomainName,
  InvalidPort,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
  RelativeUrlWithoutBase,
  Overflow,
};

struct ParseError {
  ParseErrorKind kind;

  std::string_view message() const;
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

}  // namespace brelm::url
