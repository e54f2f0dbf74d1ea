#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "shell/error.hpp"

namespace brelm::shell::updater {

using Blake2b512 = std::array<unsigned char, 64>;

// BLAKE2b-512 of a byte stream, fed piece by piece as the package arrives, so that a prehashed
// signature needs no second pass over the package.
class PackageDigest {
 public:
  PackageDigest();
  PackageDigest(PackageDigest&&) noexcept;
  PackageDigest& operator=(PackageDigest&&) noexcept;
  ~PackageDigest();

  void update(std::span<const std::byte> bytes);
  Blake2b512 finish() &&;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A downloaded package: the file it was written to and the digest of its bytes, computed while
// they arrived.
struct DownloadedPackage {
  std::filesystem::path file;
  Blake2b512 digest{};
};

// Checks `package` against a minisign signature made with the secret key of `public_key_base64`.
// Both texts are the standard Base64 of the files minisign writes (the public-key file and the
// signature file). A trusted comment that names a "version:" must name `announced_version`.
// The error's message is the text that reaches the page.
Result<void> verify_package(std::string_view public_key_base64, std::string_view signature_base64,
                            std::string_view announced_version, const DownloadedPackage& package);

}  // namespace brelm::shell::updater
