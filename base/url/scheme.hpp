#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brelm::url::detail {

// The special schemes change parsing (hosts are domains, '\' is a slash, default ports).
enum class SchemeKind : std::uint8_t { NotSpecial, Http, Https, Ws, Wss, Ftp, File };

SchemeKind classify_scheme(std::string_view lower_case_scheme);

inline bool is_special(SchemeKind kind) {
  return kind != SchemeKind::NotSpecial;
}

std::optional<std::uint16_t> default_port(SchemeKind kind);

}  // namespace brelm::url::detail
