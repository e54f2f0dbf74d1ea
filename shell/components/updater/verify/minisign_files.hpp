#pragma once

#include <array>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace brelm::shell::updater {

using MinisignKeyId = std::array<unsigned char, 8>;
using Ed25519PublicKey = std::array<unsigned char, 32>;
using Ed25519Signature = std::array<unsigned char, 64>;

// The key line of a minisign public-key file: the algorithm, the key id, the Ed25519 key. The
// algorithm is kept as written, for the verifier to decide what it supports.
struct MinisignPublicKey {
  std::string algorithm;
  MinisignKeyId key_id{};
  Ed25519PublicKey key{};
};

// A minisign signature file. `algorithm` is kept as written ("Ed" signs the bytes, "ED" their
// BLAKE2b-512 digest) so that the verifier decides what it supports. The global signature covers
// `signature` followed by `trusted_comment`.
struct MinisignSignature {
  std::string algorithm;
  MinisignKeyId key_id{};
  Ed25519Signature signature{};
  std::string trusted_comment;  // without the "trusted comment: " that starts its line
  Ed25519Signature global_signature{};
};

// Both read the files as minisign writes them: lines ended by a line feed (a carriage return
// before it is allowed; the last line may lack it), the comment lines with their prefixes, and
// canonical Base64 of the right length on the data lines. Lines after the second of a key file
// and after the fourth of a signature file are not read. Anything else fails with "Invalid
// encoding in minisign data".
Result<MinisignPublicKey> read_minisign_public_key(std::string_view file);
Result<MinisignSignature> read_minisign_signature(std::string_view file);

}  // namespace brelm::shell::updater
