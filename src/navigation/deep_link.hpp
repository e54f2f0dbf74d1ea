#pragma once

#include <optional>
#include <string_view>

#include "base/url/url.hpp"

namespace brelm {

inline constexpr std::string_view DEEP_LINK_SCHEME = "brelm";

// Maps a `brelm:` address onto the home origin (brelm://projects/42?tab=1 →
// <home>/projects/42?tab=1); none for other schemes and for results that leave the home origin.
std::optional<url::Url> map_deep_link(const url::Url& link, const url::Url& home_address);

}  // namespace brelm
