#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brelm::test_support {

// The real minisign tool at work in a temporary folder of its own, which goes with the object.
// Keys have no password, so nothing prompts. Every failure of the tool throws.
class MinisignWorkbench {
 public:
  struct KeyPair {
    std::filesystem::path public_key;
    std::filesystem::path secret_key;
  };
  enum class Format { prehashed, legacy };

  MinisignWorkbench();
  MinisignWorkbench(const MinisignWorkbench&) = delete;
  MinisignWorkbench& operator=(const MinisignWorkbench&) = delete;
  ~MinisignWorkbench();

  const std::filesystem::path& folder() const { return folder_; }

  KeyPair generate_key_pair(std::string_view name);
  // Signs `file` with the trusted comment given and returns the new signature file.
  std::filesystem::path sign(const KeyPair& key, const std::filesystem::path& file,
                             std::string_view trusted_comment, Format format = Format::prehashed);
  // `minisign -V`: whether the tool accepts the signature.
  bool verifies(const KeyPair& key, const std::filesystem::path& file,
                const std::filesystem::path& signature) const;

 private:
  std::filesystem::path folder_;
  int signatures_made_ = 0;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);
// Standard Base64, padded: the form in which a release manifest carries keys and signatures.
std::string base64(std::string_view bytes);

}  // namespace brelm::test_support
