// Installing an update: the download, the signature made by the real minisign tool, the unpacking,
// the check of the new bundle and the swap, against a loopback server, into a bundle of its own.

#include <fmt/format.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/bundle_folder.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/support/tar_package.hpp"
#include "tests/unit/updater/updater_fixture.hpp"

namespace brelm::shell::updater {

namespace {

using test_support::base64;
using test_support::MinisignWorkbench;
using test_support::read_file;
using testing::program_for_this_machine;
using testing::TarEntry;

constexpr std::string_view kIdentifier = "app.brelm.test";

// A package's folder that holds a bundle of the program as a release does, and `more` entries.
std::vector<TarEntry> bundle_entries(std::vector<TarEntry> more = {}) {
  // The folder, a marker whose content is the identifier, bin/, and an executable 0.4.0 program,
  // in that order.
  std::vector<TarEntry> entries{
      TarEntry::folder("brelm"), TarEntry::file("brelm/app.brelm.test.bundle", "app.brelm.test\n"),
      TarEntry::folder("brelm/bin"),
      TarEntry::file("brelm/bin/brelm", program_for_this_machine("0.4.0"), 0755)};
  // Extra entries go after the bundle's own, so they unpack into a folder that already exists.
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// The program at bin/brelm as a release might get it wrong.
std::vector<TarEntry> bundle_with_program(TarEntry program) {
  // The marker here is empty. The NoProgram and program cases still fail on the program, not on
  // the marker, so an empty marker passes.
  return {TarEntry::folder("brelm"), TarEntry::file("brelm/app.brelm.test.bundle", ""),
          TarEntry::folder("brelm/bin"), std::move(program)};
}

std::string program_for_another_machine() {
  std::string program = program_for_this_machine("0.4.0");
  // e_machine is two bytes at offset 18; both are written.
  program[18] = static_cast<char>(0xb7);  // e_machine, in the byte order of this machine: AArch64
  program[19] = 0;
  return program;
}

}  // namespace

class InstallTest : public UpdaterTest {
 protected:
  void SetUp() override {
    UpdaterTest::SetUp();
    // The key pair is made by the real minisign tool. Its public key is what install() hands the
    // updater.
    key_ = minisign_.generate_key_pair("release");
    installed_ = folder_ / "prefix";
    // The installed bundle holds 0.3.0 and "new" holds 0.4.0, so each assertion can tell from the
    // program's content which version is in place.
    testing::write_bundle(installed_, kIdentifier, "brelm", program_for_this_machine("0.3.0"));
    testing::write_bundle(folder_ / "new", kIdentifier, "brelm", program_for_this_machine("0.4.0"));
  }

  // A signed package of `entries` (or of the new folder), served at /package.tar.gz.
  Update serve(const std::vector<TarEntry>& entries = {},
               MinisignWorkbench::Format format = MinisignWorkbench::Format::prehashed,
               const std::string& trusted_comment = "timestamp:1\tversion:0.4.0") {
    const auto package = folder_ / "package.tar.gz";
    if (entries.empty()) {
      // With no entries given, the package is the "new" folder packed under the top-level name
      // "brelm".
      testing::pack_folder(package, folder_ / "new", "brelm");
    } else {
      testing::write_tar_gz(package, entries);
    }
    // The signature file is read back and base64-encoded, the form in which an update carries it.
    const std::string signature =
        base64(read_file(minisign_.sign(key_, package, trusted_comment, format)));
    // The file is served by path. The tamper test changes it after serve() and gets a signature
    // failure, which shows its bytes are read when requested.
    server_.route("/package.tar.gz", ScriptedServer::Response::file(package));
    // The Update is built directly, so these tests skip the release check and go straight to the
    // download.
    return Update{.version = "0.4.0",
                  .download_url = *url::Url::parse(server_.url("/package.tar.gz")),
                  .signature = signature,
                  .notes = std::nullopt,
                  .pub_date = std::nullopt};
  }

  Result<SwappedBundle> install(const Update& update, UpdaterOptions options = test_options()) {
    // The check URL is never fetched here; install only downloads from update.download_url.
    return make_updater(server_.url("/latest.json"), base64(read_file(key_.public_key)),
                        std::move(options))
        .install(update, Bundle{.folder = installed_,
                                .identifier = std::string(kIdentifier),
                                .executable_name = "brelm"});
  }

  // The text the install fails with; a success fails the test.
  std::string failure_of(const Update& update, UpdaterOptions options = test_options()) {
    auto installed = install(update, std::move(options));
    if (installed) {
      ADD_FAILURE() << "the install succeeded";
      return {};
    }
    return installed.error().message;
  }

  std::string installed_program() const { return read_file(installed_ / "bin" / "brelm"); }

  // The staging folders that installs of this test's bundle have left in the temporary folder.
  std::vector<std::filesystem::path> staging_folders_left() const {
    // This scans the real system temporary folder, where installs stage. The name prefix and the
    // recorded folder narrow it to this test's installed_, so leftovers naming other folders are
    // ignored.
    std::vector<std::filesystem::path> left;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
      const auto named = entry.path() / "bundle";
      if (entry.path().filename().string().starts_with("app.brelm.test-update-") &&
          std::filesystem::exists(named) && read_file(named) == installed_.string()) {
        left.push_back(entry.path());
      }
    }
    return left;
  }

  ScriptedServer server_;
  MinisignWorkbench minisign_;
  MinisignWorkbench::KeyPair key_;
  std::filesystem::path installed_;
};

TEST_F(InstallTest, PutsTheNewFolderInPlaceForBothSignatureFormats) {
  for (const auto format :
       {MinisignWorkbench::Format::prehashed, MinisignWorkbench::Format::legacy}) {
    // The 0.3.0 bundle is written again so the second format also replaces an old version.
    testing::write_bundle(installed_, kIdentifier, "brelm", program_for_this_machine("0.3.0"));
    const auto installed = install(serve({}, format));
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_EQ(installed_program(), program_for_this_machine("0.4.0"));
    struct stat status {};
    ASSERT_EQ(::stat(installed_.c_str(), &status), 0);
    // The folder put in place must end up with mode 0755.
    EXPECT_EQ(status.st_mode & 07777U, 0755U);
  }
  const auto requests = server_.requests();
  // The last request is the package download, which asks for a byte stream rather than JSON.
  EXPECT_EQ(requests.back().headers.at("accept"), "application/octet-stream");
  EXPECT_TRUE(requests.back().headers.at("user-agent").starts_with("brelm-updater/"));
}

TEST_F(InstallTest, ADownloadThatFailsLeavesTheInstalledFolder) {
  // One signed package and one Update are reused while the route below changes, so each failure
  // comes from the download alone.
  Update update = serve();
  server_.route("/package.tar.gz", ScriptedServer::Response::with_status(404, "Not Found"));
  EXPECT_EQ(failure_of(update), "`Download request failed with status: 404 Not Found`");
  server_.route("/package.tar.gz", ScriptedServer::Response::with_status(599, "Odd"));
  // An unknown status code is reported with a placeholder reason.
  EXPECT_EQ(failure_of(update), "`Download request failed with status: 599 <unknown status code>`");
  server_.route("/package.tar.gz",
                ScriptedServer::Response::file(folder_ / "package.tar.gz").stalling_after(10));
  EXPECT_EQ(failure_of(update, stall_options()),
            fmt::format("request or response body error for url ({}): nothing arrived for 1 second",
                        server_.url("/package.tar.gz")));
  auto options = test_options();
  // 64 bytes is smaller than the package being served, so the download is cut off by its size.
  options.max_package_bytes = 64;
  server_.route("/package.tar.gz", ScriptedServer::Response::file(folder_ / "package.tar.gz"));
  EXPECT_EQ(failure_of(update, options), "the update package is larger than 64 bytes");
  EXPECT_EQ(installed_program(), program_for_this_machine("0.3.0"));
  // No failed download leaves a staging folder behind.
  EXPECT_TRUE(staging_folders_left().empty());
}

TEST_F(InstallTest, APackageChangedAfterSigningIsNotUnpacked) {
  const Update update = serve();
  std::string bytes = read_file(folder_ / "package.tar.gz");
  // Flipping one bit in the middle of the package after it was signed is enough to fail the
  // verification.
  bytes[bytes.size() / 2] ^= 1;
  write(folder_ / "package.tar.gz", bytes);
  EXPECT_EQ(failure_of(update), "The signature verification failed");
  EXPECT_EQ(installed_program(), program_for_this_machine("0.3.0"));
}

TEST_F(InstallTest, ASignatureForAnotherVersionIsRefused) {
  // The trusted comment names 0.4.1 while the Update announces 0.4.0; this mismatch alone must
  // refuse the install.
  const Update update =
      serve({}, MinisignWorkbench::Format::prehashed, "timestamp:1\tversion:0.4.1");
  EXPECT_EQ(failure_of(update),
            "The update was signed for version 0.4.1 but the update endpoint announced version "
            "0.4.0. The endpoint response may have been tampered with to force installing a "
            "different release.");
  EXPECT_EQ(installed_program(), program_for_this_machine("0.3.0"));
}

struct RefusedEntry {
  std::string name;
  TarEntry entry;
  std::string error;
};

class UnpackRefusal : public InstallTest, public ::testing::WithParamInterface<RefusedEntry> {};

TEST_P(UnpackRefusal, FailsTheInstallAndLeavesEverythingAsItWas) {
  // Each bad entry is appended to an otherwise valid bundle, so it is the only reason for the
  // refusal.
  EXPECT_EQ(failure_of(serve(bundle_entries({GetParam().entry}))), GetParam().error);
  EXPECT_EQ(installed_program(), program_for_this_machine("0.3.0"));
}

// Paths and hard-link targets are taken from the package's root, while a symlink target is taken
// from the link's folder: brelm/lib -> ../../etc climbs above the package. The SecondFolder case
// adds a top-level "other" next to "brelm".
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

struct RefusedBundle {
  std::string name;
  std::vector<TarEntry> entries;
  std::string error;
};

class NewBundleRefusal : public InstallTest, public ::testing::WithParamInterface<RefusedBundle> {};

TEST_P(NewBundleRefusal, NamesWhatIsMissingAndLeavesTheInstalledBundle) {
  // The error must name what is missing, and no staging folder may remain after the refusal.
  EXPECT_EQ(failure_of(serve(GetParam().entries)), GetParam().error);
  EXPECT_EQ(installed_program(), program_for_this_machine("0.3.0"));
  EXPECT_TRUE(staging_folders_left().empty());
}

// In ProgramIsALink the link points at a valid executable program, yet bin/brelm is still refused
// because it is not a regular file. NotExecutable differs from a good program only in mode 0644.
INSTANTIATE_TEST_SUITE_P(
    Bundles, NewBundleRefusal,
    ::testing::Values(
        RefusedBundle{"NoMarker",
                      {TarEntry::folder("brelm"),
                       TarEntry::file("brelm/bin/brelm", program_for_this_machine("0.4.0"), 0755)},
                      "the update package is not a bundle of app.brelm.test: it has no "
                      "app.brelm.test.bundle"},
        RefusedBundle{"AnotherProgramsMarker",
                      {TarEntry::folder("brelm"), TarEntry::file("brelm/app.other.bundle", ""),
                       TarEntry::file("brelm/bin/brelm", program_for_this_machine("0.4.0"), 0755)},
                      "the update package is not a bundle of app.brelm.test: it has no "
                      "app.brelm.test.bundle"},
        RefusedBundle{"NoProgram",
                      {TarEntry::folder("brelm"), TarEntry::file("brelm/app.brelm.test.bundle", ""),
                       TarEntry::file("brelm/bin/brelm-other", program_for_this_machine(""), 0755)},
                      "the update package has no program bin/brelm"},
        RefusedBundle{"ProgramIsAFolder", bundle_with_program(TarEntry::folder("brelm/bin/brelm")),
                      "the update package's bin/brelm is not a regular file"},
        RefusedBundle{
            "ProgramIsALink",
            {TarEntry::folder("brelm"), TarEntry::file("brelm/app.brelm.test.bundle", ""),
             TarEntry::file("brelm/brelm", program_for_this_machine("0.4.0"), 0755),
             TarEntry::folder("brelm/bin"), TarEntry::symlink("brelm/bin/brelm", "../brelm")},
            "the update package's bin/brelm is not a regular file"},
        RefusedBundle{"NotExecutable",
                      bundle_with_program(TarEntry::file("brelm/bin/brelm",
                                                         program_for_this_machine("0.4.0"), 0644)),
                      "the update package's bin/brelm is not executable"},
        RefusedBundle{
            "AScript",
            bundle_with_program(TarEntry::file("brelm/bin/brelm", "#!/bin/sh\nexit 0\n", 0755)),
            "the update package's bin/brelm is not a program for this machine"},
        RefusedBundle{"ForAnotherMachine",
                      bundle_with_program(TarEntry::file("brelm/bin/brelm",
                                                         program_for_another_machine(), 0755)),
                      "the update package's bin/brelm is not a program for this machine"}),
    [](const auto& test) { return test.param.name; });

TEST_F(InstallTest, TheReplacedBundleWaitsToGoBackUntilTheInstallGoes) {
  const Update update = serve();
  {
    // While `installed` lives, exactly one staging folder exists, and put_back() restores 0.3.0
    // from it.
    auto installed = install(update);
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_EQ(installed_program(), program_for_this_machine("0.4.0"));
    EXPECT_EQ(staging_folders_left().size(), 1U);
    ASSERT_TRUE(installed->put_back());
    EXPECT_EQ(installed_program(), program_for_this_machine("0.3.0"));
  }
  // Once the SwappedBundle is destroyed, its staging folder is gone.
  EXPECT_TRUE(staging_folders_left().empty());

  // The same Update installs again after being put back, so nothing left by the first install gets
  // in the way.
  ASSERT_TRUE(install(update));
  EXPECT_EQ(installed_program(), program_for_this_machine("0.4.0"));
  EXPECT_TRUE(staging_folders_left().empty());
}

TEST_F(InstallTest, LinksInsideTheFolderAreKept) {
  const auto installed = install(
      serve(bundle_entries({TarEntry::symlink("brelm/bin/brelm-latest", "brelm"),
                            TarEntry::hard_link("brelm/bin/brelm-copy", "brelm/bin/brelm")})));
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(read_file(installed_ / "bin" / "brelm-latest"), program_for_this_machine("0.4.0"));
  EXPECT_EQ(read_file(installed_ / "bin" / "brelm-copy"), program_for_this_machine("0.4.0"));
}

}  // namespace brelm::shell::updater
