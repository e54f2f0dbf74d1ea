// The decoders of an update's key and signature: the Base64 text and the minisign files it holds.
// A text decodes only when it is the one canonical Base64 of its bytes, as libsodium writes it; a
// refusal names a byte and an offset that are really there, or the text's length; a file that is
// not read fails with the file readers' one text.

#include <sodium.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/components/updater/verify/base64.hpp"
#include "shell/components/updater/verify/minisign_files.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using brelm::fuzz::require;
namespace updater = brelm::shell::updater;

std::string libsodium_base64(std::string_view bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // its closing NUL
  return text;
}

// The number after `prefix` that ends at `end` in `message`, if the message has that form.
std::optional<std::size_t> number_in(std::string_view message, std::string_view prefix,
                                     std::string_view end) {
  if (!message.starts_with(prefix) || !message.ends_with(end)) return std::nullopt;
  const std::string_view digits =
      message.substr(prefix.size(), message.size() - prefix.size() - end.size());
  std::size_t number = 0;
  const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// "<what> <byte>, offset <offset>." names the byte that stands at that offset.
bool names_a_byte_there(std::string_view message, std::string_view what, std::string_view text) {
  if (!message.starts_with(what)) return false;
  const std::size_t comma = message.find(", offset ");
  if (comma == std::string_view::npos) return false;
  const auto byte = number_in(message.substr(0, comma), what, "");
  const auto offset = number_in(message.substr(comma), ", offset ", ".");
  return byte && offset && *offset < text.size() &&
         static_cast<unsigned char>(text[*offset]) == *byte;
}

void check_base64(std::string_view text) {
  const auto bytes = updater::decode_base64(text);
  if (bytes) {
    require(libsodium_base64(*bytes) == text);
    return;
  }
  const std::string& message = bytes.error().message;
  require(names_a_byte_there(message, "Invalid symbol ", text) ||
          names_a_byte_there(message, "Invalid last symbol ", text) ||
          number_in(message, "Invalid input length: ", "") == text.size() ||
          message == "Invalid padding");
}

template <class T>
void check_read(const brelm::shell::Result<T>& read) {
  if (!read) require(read.error().message == "Invalid encoding in minisign data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (sodium_init() < 0) return 0;
  const std::string_view text = brelm::fuzz::as_text(data, size);
  check_base64(text);
  check_read(updater::read_minisign_public_key(text));
  check_read(updater::read_minisign_signature(text));
  return 0;
}
