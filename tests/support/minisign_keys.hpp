#pragma once

#include <filesystem>
#include <string>

namespace brelm::testing {

// Standard Base64 with padding, as the updater's settings and manifests carry key and signature
// files.
std::string base64(std::string_view bytes);
std::string read_file(const std::filesystem::path& file);

// A key pair made by the real minisign tool, without a password, in `folder`.
class MinisignKey {
 public:
  explicit MinisignKey(const std::filesystem::path& folder);

  // The public-key file, in Base64: the form the program's settings take.
  std::string public_key_base64() const;

  // Signs `file` with minisign (prehashed, or the legacy format when `legacy`) and gives the
  // signature file in Base64, the form a release manifest carries.
  std::string sign(const std::filesystem::path& file, const std::string& trusted_comment,
                   bool legacy = false) const;

  const std::filesystem::path& secret_key() const { return secret_key_; }

 private:
  std::filesystem::path public_key_;
  std::filesystem::path secret_key_;
};

}  // namespace brelm::testing
