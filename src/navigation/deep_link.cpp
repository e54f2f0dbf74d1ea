#include "src/navigation/deep_link.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace brelm {

namespace {

// One pass from left to right without overlaps: three slashes in a row become two.
std::string collapse_double_slashes(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '/') {
      collapsed.push_back('/');
      ++at;
    } else {
      collapsed.push_back(text[at]);
    }
  }
  return collapsed;
}

}  // namespace

std::optional<url::Url> map_deep_link(const url::Url& link, const url::Url& home_address) {
  if (link.scheme() != DEEP_LINK_SCHEME) return std::nullopt;
  std::string path_text =
      collapse_double_slashes(fmt::format("/{}{}", link.host_text(), link.path()));
  auto mapped = url::Url::parse(path_text, &home_address);  // as a link on the home page would
  if (!mapped) return std::nullopt;
  mapped->set_query(link.query());
  mapped->set_fragment(link.fragment());
  if (mapped->origin() != home_address.origin()) return std::nullopt;
  return *std::move(mapped);
}

}  // namespace brelm
