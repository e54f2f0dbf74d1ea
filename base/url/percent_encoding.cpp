/*
 * Percent-encodes byte strings with a given encode set and decodes "%XX" escapes back into bytes.
 */
#include "base/url/percent_encoding.hpp"

#include "base/url/hex_digit.hpp"

namespace brelm::url::detail {

void append_percent_encoded(std::string& out, std::string_view bytes, const EncodeSet& set) {
  // Most text needs no escaping: copy the runs between escapes in one go.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (set.contains(bytes[i])) {
      // The unescaped bytes before byte i are flushed first, and then byte i is escaped on its
      // own.
      out.append(bytes.substr(run_start, i - run_start));
      append_percent_encoded(out, bytes[i], set);
      run_start = i + 1;
    }
  }
  out.append(bytes.substr(run_start));
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Both following bytes must exist and be hex digits. Decoded bytes are not scanned again, so
    // "%2541" becomes "%41".
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

}  // namespace brelm::url::detail
