#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/url/host.hpp"

namespace brelm::url::detail {

// A URL's components while the parser builds them, before they are serialised into a Url.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port;
  // Opaque: the text as it is. Otherwise every segment with its leading '/', so "" is no
  // segment, "/" one empty segment, and shortening cuts at the last '/'.
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

}  // namespace brelm::url::detail
