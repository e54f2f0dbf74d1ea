#pragma once

#include <array>
#include <string>
#include <string_view>

namespace brelm::url::detail {

// The bytes a component must percent-encode. Every byte from 0x80 up is in every set, so UTF-8
// input is encoded byte by byte; an ill-formed sequence is kept as its escaped bytes, which
// re-parses to the same text.
class EncodeSet {
 public:
  constexpr bool contains(char byte) const { return members_[static_cast<unsigned char>(byte)]; }

  constexpr EncodeSet with(std::string_view extra) const {
    EncodeSet result = *this;
    for (char byte : extra) {
      result.members_[static_cast<unsigned char>(byte)] = true;
    }
    return result;
  }

  static constexpr EncodeSet c0_control() {
    EncodeSet result;
    for (std::size_t byte = 0; byte < result.members_.size(); ++byte) {
      result.members_[byte] = byte < 0x20 || byte > 0x7E;
    }
    return result;
  }

 private:
  std::array<bool, 256> members_{};
};

inline constexpr EncodeSet kC0ControlSet = EncodeSet::c0_control();
inline constexpr EncodeSet kFragmentSet = kC0ControlSet.with(" \"<>`");
inline constexpr EncodeSet kQuerySet = kC0ControlSet.with(" \"#<>");
inline constexpr EncodeSet kSpecialQuerySet = kQuerySet.with("'");
inline constexpr EncodeSet kPathSet = kQuerySet.with("?^`{}");
inline constexpr EncodeSet kUserinfoSet = kPathSet.with("/:;=@[\\]|");

inline void append_percent_encoded(std::string& out, char byte, const EncodeSet& set) {
  if (!set.contains(byte)) {
    out += byte;
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto value = static_cast<unsigned char>(byte);
  out += '%';
  out += kHex[value >> 4];
  out += kHex[value & 0xF];
}

void append_percent_encoded(std::string& out, std::string_view bytes, const EncodeSet& set);

// "%41" becomes "A"; a '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace brelm::url::detail
