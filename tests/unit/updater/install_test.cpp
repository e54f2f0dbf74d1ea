// Installing an update: the download, the signature made by the real minisign tool, the unpacking
// and the swap, against a loopback server, into an installed folder of its own.

#include <fmt/format.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/minisign_tool.hpp"
#include "tests/support/tar_package.hpp"
#include "tests/unit/updater/updater_fixture.hpp"

namespace brelm::shell::updater {

namespace {

using test_support::base64;
using test_support::MinisignWorkbench;
using test_support::read_file;
using testing::TarEntry;

}  // namespace

class InstallTest : public UpdaterTest {
 protected:
  void SetUp() override {
    UpdaterTest::SetUp();
    key_ = minisign_.generate_key_pair("release");
    installed_ = folder_ / "prefix";
    write(installed_ / "bin" / "brelm", "0.3.0");
    write(folder_ / "new" / "bin" / "brelm", "0.4.0");
  }

  // A signed package of `entries` (or of the new folder), served at /package.tar.gz.
  Update serve(const std::vector<TarEntry>& entries = {},
               MinisignWorkbench::Format format = MinisignWorkbench::Format::prehashed,
               const std::string& trusted_comment = "timestamp:1\tversion:0.4.0") {
    const auto package = folder_ / "package.tar.gz";
    if (entries.empty()) {
      testing::pack_folder(package, folder_ / "new", "brelm");
    } else {
      testing::write_tar_gz(package, entries);
    }
    const std::string signature =
        base64(read_file(minisign_.sign(key_, package, trusted_comment, format)));
    server_.route("/package.tar.gz", ScriptedServer::Response::file(package));
    return Update{.version = "0.4.0",
                  .download_url = *url::Url::parse(server_.url("/package.tar.gz")),
                  .signature = signature,
                  .notes = std::nullopt,
                  .pub_date = std::nullopt};
  }

  Result<void> install(const Update& update, UpdaterOptions options = test_options()) {
    return make_updater(server_.url("/latest.json"), base64(read_file(key_.public_key)),
                        std::move(options))
        .install(update, installed_);
  }

  std::string installed_program() const { return read_file(installed_ / "bin" / "brelm"); }

  ScriptedServer server_;
  MinisignWorkbench minisign_;
  MinisignWorkbench::KeyPair key_;
  std::filesystem::path installed_;
};

TEST_F(InstallTest, PutsTheNewFolderInPlaceForBothSignatureFormats) {
  for (const auto format :
       {MinisignWorkbench::Format::prehashed, MinisignWorkbench::Format::legacy}) {
    write(installed_ / "bin" / "brelm", "0.3.0");
    ASSERT_TRUE(install(serve({}, format)));
    EXPECT_EQ(installed_program(), "0.4.0");
    struct stat status {};
    ASSERT_EQ(::stat(installed_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777U, 0755U);
  }
  const auto requests = server_.requests();
  EXPECT_EQ(requests.back().headers.at("accept"), "application/octet-stream");
  EXPECT_TRUE(requests.back().headers.at("user-agent").starts_with("brelm-updater/"));
}

TEST_F(InstallTest, ADownloadThatFailsLeavesTheInstalledFolder) {
  Update update = serve();
  server_.route("/package.tar.gz", ScriptedServer::Response::with_status(404, "Not Found"));
  EXPECT_EQ(install(update).error().message,
            "`Download request failed with status: 404 Not Found`");
  server_.route("/package.tar.gz", ScriptedServer::Response::with_status(599, "Odd"));
  EXPECT_EQ(install(update).error().message,
            "`Download request failed with status: 599 <unknown status code>`");
  server_.route("/package.tar.gz",
                ScriptedServer::Response::file(folder_ / "package.tar.gz").stalling_after(10));
  EXPECT_EQ(install(update, stall_options()).error().message,
            fmt::format("request or response body error for url ({}): nothing arrived for 1 second",
                        server_.url("/package.tar.gz")));
  auto options = test_options();
  options.max_package_bytes = 64;
  server_.route("/package.tar.gz", ScriptedServer::Response::file(folder_ / "package.tar.gz"));
  EXPECT_EQ(install(update, options).error().message, "the update package is larger than 64 bytes");
  EXPECT_EQ(installed_program(), "0.3.0");
}

TEST_F(InstallTest, APackageChangedAfterSigningIsNotUnpacked) {
  const Update update = serve();
  std::string bytes = read_file(folder_ / "package.tar.gz");
  bytes[bytes.size() / 2] ^= 1;
  write(folder_ / "package.tar.gz", bytes);
  EXPECT_EQ(install(update).error().message, "The signature verification failed");
  EXPECT_EQ(installed_program(), "0.3.0");
}

TEST_F(InstallTest, ASignatureForAnotherVersionIsRefused) {
  const Update update =
      serve({}, MinisignWorkbench::Format::prehashed, "timestamp:1\tversion:0.4.1");
  EXPECT_EQ(install(update).error().message,
            "The update was signed for version 0.4.1 but the update endpoint announced version "
            "0.4.0. The endpoint response may have been tampered with to force installing a "
            "different release.");
  EXPECT_EQ(installed_program(), "0.3.0");
}

struct RefusedEntry {
  std::string name;
  TarEntry entry;
  std::string error;
};

class UnpackRefusal : public InstallTest, public ::testing::WithParamInterface<RefusedEntry> {};

TEST_P(UnpackRefusal, FailsTheInstallAndLeavesEverythingAsItWas) {
  const std::vector<TarEntry> entries{TarEntry::folder("brelm"),
                                      TarEntry::file("brelm/bin/brelm", "0.4.0", 0755),
                                      GetParam().entry};
  EXPECT_EQ(install(serve(entries)).error().message, GetParam().error);
  EXPECT_EQ(installed_program(), "0.3.0");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, UnpackRefusal,
    ::testing::Values(
        RefusedEntry{"ParentStep", TarEntry::file("../escaped", "x"),
                     "the update package holds a path that leaves its folder: ../escaped"},
        RefusedEntry{"AbsolutePath", TarEntry::file("/tmp/escaped", "x"),
                     "the update package holds an absolute path: /tmp/escaped"},
        RefusedEntry{
            "SymlinkOut", TarEntry::symlink("brelm/lib", "../../etc"),
            "the update package holds a link that leaves its folder: brelm/lib -> ../../etc"},
        RefusedEntry{"AbsoluteSymlink", TarEntry::symlink("brelm/lib", "/etc"),
                     "the update package holds a link that leaves its folder: brelm/lib -> /etc"},
        RefusedEntry{"HardLinkOut", TarEntry::hard_link("brelm/passwd", "../etc/passwd"),
                     "the update package holds a link that leaves its folder: brelm/passwd -> "
                     "../etc/passwd"},
        RefusedEntry{"Device", TarEntry::device("brelm/null"),
                     "the update package holds a device or other special file: brelm/null"},
        RefusedEntry{"SecondFolder", TarEntry::folder("other"),
                     "the update package must hold exactly one folder, the installed folder"}),
    [](const auto& test) { return test.param.name; });

TEST_F(InstallTest, LinksInsideTheFolderAreKept) {
  const std::vector<TarEntry> entries{
      TarEntry::folder("brelm"), TarEntry::file("brelm/bin/brelm", "0.4.0", 0755),
      TarEntry::symlink("brelm/bin/brelm-latest", "brelm"),
      TarEntry::hard_link("brelm/bin/brelm-copy", "brelm/bin/brelm")};
  const auto installed = install(serve(entries));
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(read_file(installed_ / "bin" / "brelm-latest"), "0.4.0");
  EXPECT_EQ(read_file(installed_ / "bin" / "brelm-copy"), "0.4.0");
}

}  // namespace brelm::shell::updater
