/*
 * Recognises the six special schemes by exact string comparison and gives their default ports.
 */
#include "base/url/scheme.hpp"

namespace brelm::url::detail {

// The comparison is case-sensitive, so callers pass the scheme already lower-cased; "HTTP" would
// be NotSpecial.
SchemeKind classify_scheme(std::string_view lower_case_scheme) {
  if (lower_case_scheme == "http") {
    return SchemeKind::Http;
  }
  if (lower_case_scheme == "https") {
    return SchemeKind::Https;
  }
  if (lower_case_scheme == "ws") {
    return SchemeKind::Ws;
  }
  if (lower_case_scheme == "wss") {
    return SchemeKind::Wss;
  }
  if (lower_case_scheme == "ftp") {
    return SchemeKind::Ftp;
  }
  if (lower_case_scheme == "file") {
    return SchemeKind::File;
  }
  return SchemeKind::NotSpecial;
}

std::optional<std::uint16_t> default_port(SchemeKind kind) {
  switch (kind) {
    case SchemeKind::Http:
    case SchemeKind::Ws:
      return 80;
    case SchemeKind::Https:
    case SchemeKind::Wss:
      return 443;
    case SchemeKind::Ftp:
      return 21;
    case SchemeKind::File:
    // file has no default port, like non-special schemes, so port_or_default returns nothing for
    // both.
    case SchemeKind::NotSpecial:
      return std::nullopt;
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

}  // namespace brelm::url::detail
