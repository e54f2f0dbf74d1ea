#include <sodium.h>

#include "shell/components/updater/verify/minisign.hpp"
#include "shell/components/updater/verify/sodium.hpp"

namespace brelm::shell::updater {

// Unkeyed BLAKE2b with a 64-byte output: the digest that minisign's prehashed signatures sign.
struct PackageDigest::State {
  crypto_generichash_blake2b_state blake2b;
};

PackageDigest::PackageDigest() : state_(std::make_unique<State>()) {
  // Hashing needs no more than libsodium's portable code; verify_package reports a failure.
  (void)initialize_sodium();
  crypto_generichash_blake2b_init(&state_->blake2b, nullptr, 0, Blake2b512{}.size());
}

PackageDigest::PackageDigest(PackageDigest&&) noexcept = default;
PackageDigest& PackageDigest::operator=(PackageDigest&&) noexcept = default;
PackageDigest::~PackageDigest() = default;

void PackageDigest::update(std::span<const std::byte> bytes) {
  crypto_generichash_blake2b_update(
      &state_->blake2b, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Blake2b512 PackageDigest::finish() && {
  Blake2b512 digest;
  crypto_generichash_blake2b_final(&state_->blake2b, digest.data(), digest.size());
  state_.reset();
  return digest;
}

}  // namespace brelm::shell::updater
