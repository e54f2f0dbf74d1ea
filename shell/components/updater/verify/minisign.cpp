#include "shell/components/updater/verify/minisign.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"
#include "shell/components/updater/verify/base64.hpp"
#include "shell/components/updater/verify/mapped_file.hpp"
#include "shell/components/updater/verify/minisign_files.hpp"
#include "shell/components/updater/verify/signed_version.hpp"
#include "shell/components/updater/verify/sodium.hpp"

namespace brelm::shell::updater {
namespace {

// The key and the signature reach us as the Base64 of the files minisign writes, which are text.
Result<std::string> decode_minisign_file(std::string_view base64) {
  auto file = decode_base64(base64);
  if (file && !text::is_valid_utf8(*file)) {
    return fail(fmt::format(
        "Decoding the signature {} failed: it must be a valid base64 string that holds the "
        "contents of the signature file made by the packaging tool, as a string.",
        text::quoted(base64)));
  }
  return file;
}

// Reads the decoded file with `read` (the public-key or the signature file's reader).
template <class Reader>
auto read_encoded(std::string_view base64, Reader read) -> decltype(read(std::string_view())) {
  const auto file = decode_minisign_file(base64);
  if (!file) return std::unexpected(file.error());
  return read(*file);
}

// "Ed" signs the package, "ED" its BLAKE2b-512 digest; a key names either, as its use is the same.
bool is_supported_algorithm(std::string_view algorithm) {
  return algorithm == "Ed" || algorithm == "ED";
}

bool signs(const Ed25519Signature& signature, std::span<const unsigned char> message,
           const MinisignPublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     key.key.data()) == 0;
}

// A prehashed signature signs the digest taken while the package arrived; a legacy one signs the
// package itself, which is read through a mapping rather than into memory.
Result<bool> signs_package(const MinisignSignature& signature, const DownloadedPackage& package,
                           const MinisignPublicKey& key) {
  if (signature.algorithm == "ED") return signs(signature.signature, package.digest, key);
  auto file = MappedFile::open(package.file);
  if (!file) return std::unexpected(std::move(file.error()));
  return signs(signature.signature, file->bytes(), key);
}

// The global signature covers the signature followed by the trusted comment, so the comment
// cannot be swapped for another.
bool signs_trusted_comment(const MinisignSignature& signature, const MinisignPublicKey& key) {
  std::vector<unsigned char> message(signature.signature.begin(), signature.signature.end());
  message.insert(message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  return signs(signature.global_signature, message, key);
}

}  // namespace

Result<void> verify_package(std::string_view public_key_base64, std::string_view signature_base64,
                            std::string_view announced_version, const DownloadedPackage& package) {
  if (!initialize_sodium()) return fail("libsodium could not be initialised");
  const auto key = read_encoded(public_key_base64, read_minisign_public_key);
  if (!key) return std::unexpected(key.error());
  const auto signature = read_encoded(signature_base64, read_minisign_signature);
  if (!signature) return std::unexpected(signature.error());

  if (!is_supported_algorithm(key->algorithm) || !is_supported_algorithm(signature->algorithm)) {
    return fail("This signature algorithm is not supported by this implementation");
  }
  if (signature->key_id != key->key_id) {
    return fail("The signature was created with a different key than the one provided");
  }
  const auto package_signed = signs_package(*signature, package, *key);
  if (!package_signed) return std::unexpected(package_signed.error());
  if (!*package_signed || !signs_trusted_comment(*signature, *key)) {
    return fail("The signature verification failed");
  }
  return check_signed_version(signature->trusted_comment, announced_version);
}

}  // namespace brelm::shell::updater
