/*
 * Makes minisign key pairs and signatures with the command-line tool for tests and turns the
 * resulting files into Base64 text. The tool's exit status is checked with EXPECT_EQ, so a failed
 * run marks the test failed while execution goes on to read the files.
 */
#include "tests/support/minisign_keys.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/command.hpp"

namespace brelm::testing {

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  // Each round encodes three input bytes as four characters; a final group of fewer bytes is
  // zero-filled to 24 bits.
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group = (group << 8U) | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0U);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // Shifts of 18, 12, 6 and 0 take the four 6-bit indices from the top down; with two bytes
      // left count is 2, so three characters come from the bits and the fourth is '=', and one
      // byte gives two characters and '=='.
      encoded.push_back(i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 63U] : '=');
    }
  }
  return encoded;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

MinisignKey::MinisignKey(const std::filesystem::path& folder)
    : public_key_(folder / "minisign.pub"), secret_key_(folder / "minisign.key") {
  std::filesystem::create_directories(folder);
  // -W makes a key without a password so nothing prompts, and -f lets a new pair overwrite one
  // left in the same folder.
  EXPECT_EQ(run_command({"minisign", "-G", "-W", "-f", "-p", public_key_.string(), "-s",
                         secret_key_.string()}),
            0)
      << "minisign could not make a key pair";
}

std::string MinisignKey::public_key_base64() const {
  return base64(read_file(public_key_));
}

std::string MinisignKey::sign(const std::filesystem::path& file, const std::string& trusted_comment,
                              bool legacy) const {
  // The signature is written beside the file, so signing the same file twice replaces the earlier
  // signature.
  const std::filesystem::path signature = file.string() + ".minisig";
  std::vector<std::string> arguments{"minisign", "-S",           "-s", secret_key_.string(),
                                     "-m",       file.string(),  "-x", signature.string(),
                                     "-t",       trusted_comment};
  if (legacy) arguments.emplace_back("-l");
  EXPECT_EQ(run_command(arguments), 0) << "minisign could not sign " << file;
  return base64(read_file(signature));
}

}  // namespace brelm::testing
