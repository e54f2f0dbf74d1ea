#include "shell/components/updater/verify/minisign_files.hpp"

#include <algorithm>
#include <optional>
#include <ranges>
#include <vector>

#include "shell/components/updater/verify/base64.hpp"

namespace brelm::shell::updater {
namespace {

constexpr std::string_view kUntrustedCommentPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";

std::unexpected<Error> invalid_encoding() {
  return fail("Invalid encoding in minisign data");
}

// The file's first `count` lines, when it has that many; lines after them are not read, as
// minisign's own verifier does not read them (a trailing blank line is common).
std::optional<std::vector<std::string_view>> first_lines(std::string_view file, std::size_t count) {
  std::vector<std::string_view> lines;
  for (const auto piece : std::views::split(file, '\n') | std::views::take(count)) {
    std::string_view line(piece.begin(), piece.end());
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  if (lines.size() != count) return std::nullopt;
  return lines;
}

// The bytes of a data line when it decodes to exactly `size` of them.
std::optional<std::string> data_line(std::string_view line, std::size_t size) {
  auto bytes = decode_base64(line);
  if (!bytes || bytes->size() != size) return std::nullopt;
  return std::move(*bytes);
}

template <std::size_t N>
std::array<unsigned char, N> bytes_at(std::string_view bytes, std::size_t offset) {
  std::array<unsigned char, N> taken;
  std::ranges::copy(bytes.substr(offset, N), taken.begin());
  return taken;
}

}  // namespace

Result<MinisignPublicKey> read_minisign_public_key(std::string_view file) {
  const auto lines = first_lines(file, 2);
  if (!lines || !(*lines)[0].starts_with(kUntrustedCommentPrefix)) return invalid_encoding();
  // The algorithm, the key id, the key.
  const auto key_line = data_line((*lines)[1], 2 + 8 + 32);
  if (!key_line) return invalid_encoding();
  return MinisignPublicKey{.algorithm = key_line->substr(0, 2),
                           .key_id = bytes_at<8>(*key_line, 2),
                           .key = bytes_at<32>(*key_line, 10)};
}

Result<MinisignSignature> read_minisign_signature(std::string_view file) {
  const auto lines = first_lines(file, 4);
  if (!lines || !(*lines)[0].starts_with(kUntrustedCommentPrefix) ||
      !(*lines)[2].starts_with(kTrustedCommentPrefix)) {
    return invalid_encoding();
  }
  // The algorithm, the key id, the signature.
  const auto signature_line = data_line((*lines)[1], 2 + 8 + 64);
  const auto global_line = data_line((*lines)[3], 64);
  if (!signature_line || !global_line) return invalid_encoding();
  return MinisignSignature{
      .algorithm = signature_line->substr(0, 2),
      .key_id = bytes_at<8>(*signature_line, 2),
      .signature = bytes_at<64>(*signature_line, 10),
      .trusted_comment = std::string((*lines)[2].substr(kTrustedCommentPrefix.size())),
      .global_signature = bytes_at<64>(*global_line, 0),
  };
}

}  // namespace brelm::shell::updater
