/*
 * Decodes and encodes UTF-8 around one strict decoder. classify_lead gives the sequence length,
 * the payload bits and the allowed second-byte range for a lead byte, and decode_strict checks the
 * remaining bytes and assembles the value. Validation, decoding from the front or back, and repair
 * all build on it. decode_front and decode_back turn any rejection into a one-byte U+FFFD, so
 * loops over bad input still advance. append_utf8 writes values back out, which is how
 * to_valid_utf8 rebuilds malformed input.
 */
#include "base/text/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace brelm::text {
namespace {

constexpr bool is_continuation(unsigned char byte) {
  return (byte & 0xC0U) == 0x80U;
}

struct LeadByte {
  std::size_t length;
  char32_t initial_bits;
  // The second byte's allowed range is narrower than a plain continuation byte after some lead
  // bytes: that is where overlong forms, surrogates and values above U+10FFFF are ruled out.
  unsigned char second_min;
  unsigned char second_max;
};

std::optional<LeadByte> classify_lead(unsigned char byte) {
  // ASCII decodes to the byte itself; the second-byte range is unused at length 1.
  if (byte < 0x80) return LeadByte{1, byte, 0, 0};
  // 0xC0 and 0xC1 are left out because they could only encode values below 0x80 as overlong forms.
  if (byte >= 0xC2 && byte <= 0xDF) return LeadByte{2, byte & 0x1FU, 0x80, 0xBF};
  // A second byte of at least 0xA0 rules out overlong three-byte forms of values below U+0800.
  if (byte == 0xE0) return LeadByte{3, byte & 0x0FU, 0xA0, 0xBF};
  // A second byte of at most 0x9F rules out the surrogates U+D800 to U+DFFF.
  if (byte == 0xED) return LeadByte{3, byte & 0x0FU, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return LeadByte{3, byte & 0x0FU, 0x80, 0xBF};
  // A second byte of at least 0x90 rules out overlong four-byte forms below U+10000; 0xF4 capped
  // at 0x8F, together with rejecting 0xF5 and up, stops values above U+10FFFF.
  if (byte == 0xF0) return LeadByte{4, byte & 0x07U, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return LeadByte{4, byte & 0x07U, 0x80, 0xBF};
  if (byte == 0xF4) return LeadByte{4, byte & 0x07U, 0x80, 0x8F};
  return std::nullopt;
}

std::optional<DecodedScalar> decode_strict(std::string_view text) {
  // byte_at does no bounds check: the text must be non-empty, and the length check below guards
  // every later index.
  const auto byte_at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto lead = classify_lead(byte_at(0));
  if (!lead || text.size() < lead->length) return std::nullopt;
  if (lead->length == 1) return DecodedScalar{lead->initial_bits, 1};

  const unsigned char second = byte_at(1);
  // Each second-byte range lies inside 0x80 to 0xBF, so a byte that passes this check is also a
  // continuation byte.
  if (second < lead->second_min || second > lead->second_max) return std::nullopt;
  char32_t value = lead->initial_bits;
  for (std::size_t i = 1; i < lead->length; ++i) {
    if (!is_continuation(byte_at(i))) return std::nullopt;
    // For E2 82 AC, the value goes from 0x2 to 0x82 and then to 0x20AC.
    value = (value << 6U) | (byte_at(i) & 0x3FU);
  }
  return DecodedScalar{value, lead->length};
}

constexpr std::size_t max_sequence_length = 4;

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto decoded = decode_strict(bytes);
    if (!decoded) return false;
    bytes.remove_prefix(decoded->length);
  }
  return true;
}

std::size_t count_scalar_values(std::string_view valid_utf8) {
  // Every scalar value has exactly one byte that is not a continuation byte.
  return static_cast<std::size_t>(std::ranges::count_if(
      valid_utf8, [](char byte) { return !is_continuation(static_cast<unsigned char>(byte)); }));
}

DecodedScalar decode_front(std::string_view utf8) {
  return decode_strict(utf8).value_or(DecodedScalar{replacement_character, 1});
}

DecodedScalar decode_back(std::string_view utf8) {
  // The text must be non-empty. The loop steps back over at most three continuation bytes to reach
  // a possible lead byte.
  std::size_t start = utf8.size() - 1;
  while (start > 0 && utf8.size() - start < max_sequence_length &&
         is_continuation(static_cast<unsigned char>(utf8[start]))) {
    --start;
  }
  const auto decoded = decode_strict(utf8.substr(start));
  // The sequence must end exactly at the end of the text. For C3 A9 80, the lead C3 decodes only
  // two bytes, so just the final stray byte becomes U+FFFD; a truncated E2 82 fails decoding and
  // is handled the same way.
  if (decoded && start + decoded->length == utf8.size()) return *decoded;
  return DecodedScalar{replacement_character, 1};
}

void append_utf8(std::string& out, char32_t scalar_value) {
  const auto bits = static_cast<std::uint32_t>(scalar_value);
  const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
  // The byte count follows the value's size, so U+20AC is written as E2 82 AC.
  if (bits < 0x80) {
    out += byte(bits);
  } else if (bits < 0x800) {
    out += byte(0xC0U | (bits >> 6U));
    out += byte(0x80U | (bits & 0x3FU));
  } else if (bits < 0x10000) {
    out += byte(0xE0U | (bits >> 12U));
    out += byte(0x80U | ((bits >> 6U) & 0x3FU));
    out += byte(0x80U | (bits & 0x3FU));
  } else {
    out += byte(0xF0U | (bits >> 18U));
    out += byte(0x80U | ((bits >> 12U) & 0x3FU));
    out += byte(0x80U | ((bits >> 6U) & 0x3FU));
    out += byte(0x80U | (bits & 0x3FU));
  }
}

std::string to_valid_utf8(std::string_view bytes) {
  // Valid input is copied unchanged, with no decoding or re-encoding.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  while (!bytes.empty()) {
    const auto decoded = decode_front(bytes);
    append_utf8(out, decoded.value);
    bytes.remove_prefix(decoded.length);
  }
  return out;
}

}  // namespace brelm::text
