#include <fmt/format.h>

#include <string>
#include <string_view>

#include "shell/capabilities.hpp"

namespace brelm::shell {

namespace {

// Bytes that mean something in a URL pattern (wildcards, groups, escapes) or that would bring in a
// query, a fragment or a user name: a pattern here names one origin, nothing more.
constexpr std::string_view kRefusedBytes = "*(){}+\\?#@";

}  // namespace

Result<OriginPattern> OriginPattern::parse(std::string_view pattern) {
  const auto refuse = [pattern](std::string_view why) {
    return fail(fmt::format("origin pattern `{}` {}", pattern, why));
  };
  if (pattern.find_first_of(kRefusedBytes) != std::string_view::npos) {
    return refuse("may hold only a scheme, a host and a port");
  }
  const std::size_t separator = pattern.find("://");
  if (separator == std::string_view::npos) return refuse("needs a scheme and a host");
  const std::size_t path_start = pattern.find('/', separator + 3);
  if (path_start != std::string_view::npos && pattern.substr(path_start) != "/") {
    return refuse("may have no path");
  }
  auto parsed = url::Url::parse(pattern);
  if (!parsed) return refuse(parsed.error().message());
  url::Origin origin = parsed->origin();
  if (origin.is_opaque()) return refuse("needs a scheme with network origins");
  if (parsed->host_text().empty()) return refuse("needs a host");
  return OriginPattern(std::string(pattern), std::move(origin));
}

// Origins compare scheme, host and port with the scheme's default filled in, so ":443" written out
// matches a pattern without a port, and an opaque origin (data:, about:) matches none.
bool OriginPattern::matches(const url::Url& page) const {
  return page.origin() == origin_;
}

}  // namespace brelm::shell
