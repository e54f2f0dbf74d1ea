/*
 * Tests verify_package with keys and signatures made by the minisign tool in a temporary
 * workbench. The suite builds a release key pair, another key pair and a 300,001-byte package once
 * for all tests. Each test signs the package, may edit the key or signature file, and
 * Base64-encodes it as a manifest would. It then checks the refusal text or that the package is
 * accepted. The package is given as its path plus a digest taken in 64 KiB pieces.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <memory>
#include <string>

#include "shell/components/updater/verify/minisign.hpp"
#include "tests/support/minisign_tool.hpp"

// Packages, keys and signatures made by the real minisign tool, checked by verify_package.
namespace brelm::shell::updater {
namespace {

using test_support::base64;
using test_support::MinisignWorkbench;
using test_support::read_file;
using test_support::write_file;
using Format = MinisignWorkbench::Format;

// Refusal texts shared by many cases: a signature that does not match, and key or signature
// contents that cannot be parsed.
constexpr std::string_view kSignatureFailed = "The signature verification failed";
constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";

std::string unbase64(std::string_view text) {
  // Decoded Base64 is never longer than its text, so sizing the buffer to the text is enough
  // before trimming it to length.
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    // The failure is recorded, but the test goes on with whatever was decoded.
    ADD_FAILURE() << "not Base64: " << text;
  }
  bytes.resize(length);
  return bytes;
}

// What the download leaves: the file, and its digest taken piece by piece as the bytes arrived.
DownloadedPackage downloaded(const std::filesystem::path& file) {
  const std::string bytes = read_file(file);
  PackageDigest digest;
  // With 65,536-byte pieces, the 300,001-byte package takes five updates, the last one partial. An
  // empty file takes none, so the digest is finished without any update.
  for (std::size_t at = 0; at < bytes.size(); at += 65536) {
    const std::string_view piece = std::string_view(bytes).substr(at, 65536);
    digest.update(std::as_bytes(std::span(piece)));
  }
  return {.file = file, .digest = std::move(digest).finish()};
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  // A missing pattern fails the test and leaves the text unchanged.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The file's line `index` (from 0) put through `change`.
template <class Change>
std::string with_line(const std::string& file, std::size_t index, Change change) {
  std::size_t start = 0;
  // Each step moves start past the next line feed, so index 1 is the second line, the Base64 data
  // under the comment.
  for (std::size_t i = 0; i < index; ++i) start = file.find('\n', start) + 1;
  const std::size_t end = file.find('\n', start);
  // The tail keeps the changed line's own line feed, so the rest of the file keeps its line
  // breaks.
  return file.substr(0, start) + change(file.substr(start, end - start)) + file.substr(end);
}

class VerifyPackageTest : public ::testing::Test {
 protected:
  // Making keys runs the tool, so it is done once. The static members keep the workbench and keys
  // alive until TearDownTestSuite resets the workbench.
  static void SetUpTestSuite() {
    workbench_ = std::make_unique<MinisignWorkbench>();
    release_key_ = workbench_->generate_key_pair("release");
    other_key_ = workbench_->generate_key_pair("other");
    // Several digest pieces long, and not a whole number of them.
    std::string bytes(300'001, '\0');
    // A fixed pattern that is not constant, so flipping one byte gives different content.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
    write_file(package(), bytes);
  }
  static void TearDownTestSuite() { workbench_.reset(); }

  static std::filesystem::path package() { return workbench_->folder() / "brelm-0.4.0.tar.gz"; }
  // The whole public key file, comment line included, in Base64, as a manifest carries it.
  static std::string release_key() { return base64(read_file(release_key_.public_key)); }

  // The base64 of a signature of the package, as a release manifest carries it.
  static std::string signature(std::string_view trusted_comment = "timestamp:1\tversion:0.4.0",
                               Format format = Format::prehashed,
                               const MinisignWorkbench::KeyPair& key = release_key_) {
    // The defaults give a prehashed signature by the release key for version 0.4.0, which matches
    // verify's default announcement, so the default path is accepted.
    return base64(signature_file(trusted_comment, format, key));
  }
  static std::string signature_file(std::string_view trusted_comment, Format format,
                                    const MinisignWorkbench::KeyPair& key = release_key_) {
    return read_file(workbench_->sign(key, package(), trusted_comment, format));
  }

  static Result<void> verify(std::string_view signature_base64,
                             std::string_view announced = "0.4.0") {
    // Each call takes a fresh digest of the package.
    return verify_package(release_key(), signature_base64, announced, downloaded(package()));
  }

  static std::unique_ptr<MinisignWorkbench> workbench_;
  static MinisignWorkbench::KeyPair release_key_;
  static MinisignWorkbench::KeyPair other_key_;
};

std::unique_ptr<MinisignWorkbench> VerifyPackageTest::workbench_;
MinisignWorkbench::KeyPair VerifyPackageTest::release_key_;
MinisignWorkbench::KeyPair VerifyPackageTest::other_key_;

// The text a refusal gives, so that a table of cases can compare it.
std::string refusal(const Result<void>& verified) {
  // "(accepted)" stands for success, so EXPECT_EQ can compare any outcome with an expected refusal
  // text.
  return verified ? "(accepted)" : verified.error().message;
}

TEST_F(VerifyPackageTest, AcceptsPrehashedAndLegacySignatures) {
  for (const Format format : {Format::prehashed, Format::legacy}) {
    const auto verified = verify(signature("timestamp:1\tversion:0.4.0", format));
    EXPECT_TRUE(verified.has_value()) << verified.error().message;
  }
}

TEST_F(VerifyPackageTest, AcceptsAnEmptyPackage) {
  const auto empty = workbench_->folder() / "empty.tar.gz";
  write_file(empty, "");
  for (const Format format : {Format::prehashed, Format::legacy}) {
    // The empty trusted comment names no version, so the announced 0.4.0 passes the version check.
    const auto signed_empty = base64(read_file(workbench_->sign(release_key_, empty, "", format)));
    const auto verified = verify_package(release_key(), signed_empty, "0.4.0", downloaded(empty));
    EXPECT_TRUE(verified.has_value()) << verified.error().message;
  }
}

TEST_F(VerifyPackageTest, RefusesASignatureMadeWithAnotherKey) {
  for (const Format format : {Format::prehashed, Format::legacy}) {
    EXPECT_EQ(refusal(verify(signature("version:0.4.0", format, other_key_))),
              "The signature was created with a different key than the one provided");
  }
}

TEST_F(VerifyPackageTest, RefusesAPackageChangedAfterSigning) {
  const auto changed = workbench_->folder() / "changed.tar.gz";
  for (const Format format : {Format::prehashed, Format::legacy}) {
    const std::string signed_package = signature("version:0.4.0", format);
    std::string bytes = read_file(package());
    // Flips the lowest bit of the middle byte after the signature was made over the unchanged
    // package.
    bytes[bytes.size() / 2] ^= 1;
    write_file(changed, bytes);
    EXPECT_EQ(refusal(verify_package(release_key(), signed_package, "0.4.0", downloaded(changed))),
              kSignatureFailed);
  }
}

// The digest taken on arrival is what a prehashed signature is checked against: the file is not
// read again, and a digest that does not match the signed bytes fails.
TEST_F(VerifyPackageTest, PrehashedSignaturesCheckTheDigestTakenOnArrival) {
  const std::string signed_package = signature();
  DownloadedPackage package = downloaded(VerifyPackageTest::package());
  package.file = workbench_->folder() / "no such file";
  // The path now points nowhere, yet verification passes, so a prehashed signature uses only the
  // digest.
  EXPECT_TRUE(verify_package(release_key(), signed_package, "0.4.0", package).has_value());

  package = downloaded(VerifyPackageTest::package());
  package.digest[0] ^= 1;
  // A digest changed in one bit gives the signature failure text.
  EXPECT_EQ(refusal(verify_package(release_key(), signed_package, "0.4.0", package)),
            kSignatureFailed);
}

TEST_F(VerifyPackageTest, LegacySignaturesReadThePackageFile) {
  DownloadedPackage package = downloaded(VerifyPackageTest::package());
  package.file = workbench_->folder() / "no such file";
  // A legacy signature covers the file contents, so a missing file gives the open error with the
  // system's message.
  EXPECT_EQ(refusal(verify_package(release_key(), signature("", Format::legacy), "0.4.0", package)),
            "cannot open " + package.file.string() + ": No such file or directory");
}

// The global signature covers the trusted comment, so a version cannot be edited in.
TEST_F(VerifyPackageTest, RefusesAnEditedTrustedComment) {
  const std::string file = signature_file("timestamp:1\tversion:0.4.1", Format::prehashed);
  // The edit makes the comment match the announced version, yet the global signature no longer
  // matches.
  EXPECT_EQ(refusal(verify(base64(replaced(file, "version:0.4.1", "version:0.4.0")))),
            kSignatureFailed);
}

TEST_F(VerifyPackageTest, TheSignedVersionMustBeTheAnnouncedOne) {
  EXPECT_EQ(refusal(verify(signature("timestamp:1\tversion:0.4.1"))),
            "The update was signed for version 0.4.1 but the update endpoint announced "
            "version 0.4.0. The endpoint response may have been tampered with to force "
            "installing a different release.");
  // A leading v is accepted, and a comment without a version field passes.
  EXPECT_TRUE(verify(signature("timestamp:1\tversion:v0.4.0")).has_value());
  EXPECT_TRUE(verify(signature("timestamp:1\tfile:brelm-0.4.0.tar.gz")).has_value());
}

TEST_F(VerifyPackageTest, RefusesAnAlgorithmOtherThanEdAndED) {
  // Checked before the key id: a signature minisign cannot have made says so first.
  const std::string file = signature_file("", Format::prehashed, other_key_);
  // The first two bytes of the signature data name the algorithm; here they become "Eb". It is
  // signed with the other key, so the refusal naming the algorithm rather than the key shows the
  // order.
  const auto other_algorithm = with_line(
      file, 1, [](const std::string& line) { return base64("Eb" + unbase64(line).substr(2)); });
  EXPECT_EQ(refusal(verify(base64(other_algorithm))),
            "This signature algorithm is not supported by this implementation");
}

TEST_F(VerifyPackageTest, RefusesAKeyOfAnotherAlgorithmAndAcceptsED) {
  const std::string key = read_file(release_key_.public_key);
  const auto with_algorithm = [&](std::string_view algorithm) {
    return base64(with_line(key, 1, [&](const std::string& line) {
      // Replaces the two algorithm bytes at the start of the public key data, keeping the rest.
      return base64(std::string(algorithm) + unbase64(line).substr(2));
    }));
  };
  const auto verify_with_key = [&](const std::string& key_base64) {
    return refusal(verify_package(key_base64, signature(), "0.4.0", downloaded(package())));
  };
  EXPECT_EQ(verify_with_key(with_algorithm("ED")), "(accepted)");
  // Lowercase ed and two NUL bytes are refused like Eb; only ED is accepted.
  for (const std::string& other : {std::string("Eb"), std::string("ed"), std::string(2, '\0')}) {
    EXPECT_EQ(verify_with_key(with_algorithm(other)),
              "This signature algorithm is not supported by this implementation")
        << other;
  }
}

// minisign's own verifier reads only the lines it needs: a blank line or more text after them is
// left alone.
TEST_F(VerifyPackageTest, IgnoresLinesAfterTheOnesItReads) {
  const std::string key = read_file(release_key_.public_key);
  const std::string file = signature_file("version:0.4.0", Format::prehashed);
  for (const std::string_view after : {"\n", "\n\n", "more\n", "untrusted comment: another\n"}) {
    const auto verified =
        verify_package(base64(key + std::string(after)), base64(file + std::string(after)), "0.4.0",
                       downloaded(package()));
    EXPECT_TRUE(verified.has_value()) << after << ": " << verified.error().message;
  }
}

TEST_F(VerifyPackageTest, RefusesMalformedKeyFiles) {
  const std::string key = read_file(release_key_.public_key);
  const auto key_line = [&](auto change) { return with_line(key, 1, change); };
  // An empty file, the data line without its comment, and a wrong comment prefix. Then a trailing
  // space on the data line, and key data one byte short or one byte long. Each must give the
  // encoding refusal.
  const std::string malformed[] = {
      "",
      key.substr(key.find('\n') + 1),  // the key line alone
      replaced(key, "untrusted comment: ", "comment: "),
      key_line([](const std::string& line) { return line + " "; }),
      key_line([](const std::string& line) { return base64(unbase64(line).substr(1)); }),
      key_line([](const std::string& line) { return base64(unbase64(line) + "!"); }),
  };
  const std::string signed_package = signature();
  for (const auto& file : malformed) {
    EXPECT_EQ(refusal(verify_package(base64(file), signed_package, "0.4.0", downloaded(package()))),
              kInvalidEncoding)
        << file;
  }
}

TEST_F(VerifyPackageTest, RefusesMalformedSignatureFiles) {
  const std::string file = signature_file("timestamp:1\tversion:0.4.0", Format::prehashed);
  const auto line = [&](std::size_t index, auto change) { return with_line(file, index, change); };
  const auto shorter = [](const std::string& data) { return base64(unbase64(data).substr(1)); };
  // An empty file, no comment line, a wrong comment prefix, and no space after "trusted comment:".
  // Then signature data or global signature one byte short, and an extra symbol on the signature
  // line. Last, a global signature whose final group leaves non-zero bits past the data. All give
  // the encoding refusal, not a failed check.
  const std::string malformed[] = {
      "",
      file.substr(file.find('\n') + 1),  // no untrusted comment
      replaced(file, "untrusted comment: ", "comment: "),
      replaced(file, "trusted comment: timestamp", "trusted comment:timestamp"),
      line(1, shorter),
      line(3, shorter),
      line(1, [](const std::string& data) { return data + "A"; }),
      line(3, [](const std::string& data) { return data.substr(0, data.size() - 3) + "B=="; }),
  };
  for (const auto& bad : malformed) {
    EXPECT_EQ(refusal(verify(base64(bad))), kInvalidEncoding) << bad;
  }
}

// Files written on another system may end their lines with CR LF, or lack the last line feed.
TEST_F(VerifyPackageTest, AcceptsCarriageReturnsAndAMissingLastLineFeed) {
  const auto windows = [](std::string text) {
    // A CR is put before each LF; the search resumes two places on, past the CR and the LF, so
    // each line feed is handled once.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
      text.insert(at, "\r");
    }
    return text;
  };
  const std::string key = read_file(release_key_.public_key);
  const std::string file = signature_file("version:0.4.0", Format::prehashed);
  for (const auto& [key_file, signature_file] :
       {std::pair{windows(key), windows(file)},
        std::pair{key.substr(0, key.size() - 1), file.substr(0, file.size() - 1)}}) {
    const auto verified =
        verify_package(base64(key_file), base64(signature_file), "0.4.0", downloaded(package()));
    EXPECT_TRUE(verified.has_value()) << verified.error().message;
  }
}

TEST_F(VerifyPackageTest, BadBase64InTheKeyOrTheSignatureGivesTheDecodersText) {
  // minisign names the key's id in hex without leading zeros, so the length of a key file varies
  // with the key. With a comment of fixed length the file is 113 bytes, so its text ends in one '='
  // at offset 151; a line feed after the padding is named as the padding.
  const std::string key_file = read_file(release_key_.public_key);
  // A comment of fixed length makes the file 113 bytes: 37 full groups plus 2 bytes. That gives
  // 152 symbols, the last one '='.
  const std::string key = base64("untrusted comment: minisign public key 0123456789ABCDEF" +
                                 key_file.substr(key_file.find('\n')));
  ASSERT_EQ(key.size(), 152U);
  const std::string signed_package = signature();
  const auto check = [&](std::string_view key_text, std::string_view signature_text,
                         std::string_view expected) {
    EXPECT_EQ(refusal(verify_package(key_text, signature_text, "0.4.0", downloaded(package()))),
              expected);
  };
  check(key + "\n", signed_package, "Invalid symbol 61, offset 151.");
  // 150 symbols leave a group of two unfinished, so the line feed at offset 150 is an invalid
  // symbol.
  check(key.substr(0, 150) + "\n", signed_package, "Invalid symbol 10, offset 150.");
  check(key, "-" + signed_package.substr(1), "Invalid symbol 45, offset 0.");
  // 151 symbols end in a group of three with no '=', giving invalid padding.
  check(key.substr(0, 151), signed_package, "Invalid padding");
  // 81 symbols are 20 groups and one symbol, six bits and no whole byte.
  check(key, signed_package.substr(0, 81), "Invalid input length: 81");
  check(key, "QR==", "Invalid last symbol 82, offset 1.");
}

TEST_F(VerifyPackageTest, RefusesDecodedTextThatIsNotUtf8) {
  // Valid Base64 whose decoded bytes FF FE are not UTF-8; the message quotes the Base64 text.
  const std::string not_text = base64("untrusted comment: \xFF\xFE\n");
  const std::string expected =
      "Decoding the signature \"" + not_text +
      "\" failed: it must be a valid base64 string that holds the contents of the signature file "
      "made by the packaging tool, as a string.";
  EXPECT_EQ(refusal(verify(not_text)), expected);
  // The same text given as the key yields the identical message.
  EXPECT_EQ(refusal(verify_package(not_text, signature(), "0.4.0", downloaded(package()))),
            expected);
}

}  // namespace
}  // namespace brelm::shell::updater
