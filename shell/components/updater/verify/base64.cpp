#include "shell/components/updater/verify/base64.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>

namespace brelm::shell::updater {
namespace {

constexpr std::uint8_t kNotASymbol = 0xFF;

constexpr std::array<std::uint8_t, 256> kSymbolValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNotASymbol);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return values;
}();

std::uint8_t symbol_value(char symbol) {
  return kSymbolValues[static_cast<unsigned char>(symbol)];
}

std::unexpected<Error> symbol_error(std::string_view what, std::string_view text,
                                    std::size_t offset) {
  return fail(
      fmt::format("{} {}, offset {}.", what, static_cast<unsigned char>(text[offset]), offset));
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  // Read left to right, naming the first fault met. Padding may begin at the third or fourth
  // place of a group and fills that group; everything after its first '=' that does not belong
  // to it (a third '=', a symbol, a stray line feed) is named as that '=', where the text went
  // wrong.
  std::optional<std::size_t> padding_start;
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const std::size_t place_in_group = offset % 4;
    if (padding_start) {
      if (text[offset] != '=' || place_in_group < 2) {
        return symbol_error("Invalid symbol", text, *padding_start);
      }
    } else if (text[offset] == '=') {
      if (place_in_group < 2) return symbol_error("Invalid symbol", text, offset);
      padding_start = offset;
    } else if (symbol_value(text[offset]) == kNotASymbol) {
      return symbol_error("Invalid symbol", text, offset);
    }
  }
  const std::string_view symbols = text.substr(0, padding_start.value_or(text.size()));
  // Four symbols make three bytes; a group of two or three symbols makes one or two bytes, but a
  // lone symbol holds only six bits, which is no byte at all.
  if (!padding_start && symbols.size() % 4 == 1) {
    return fail(fmt::format("Invalid input length: {}", text.size()));
  }
  if (text.size() % 4 != 0) return fail("Invalid padding");

  std::string bytes;
  bytes.reserve(symbols.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const char symbol : symbols) {
    bits = (bits << 6) | symbol_value(symbol);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  // Left-over bits must be zero, or two texts would decode to the same bytes.
  if ((bits & ((1U << bit_count) - 1)) != 0) {
    return symbol_error("Invalid last symbol", text, symbols.size() - 1);
  }
  return bytes;
}

}  // namespace brelm::shell::updater
