// The program's bundle: which installed folder may be replaced, what a new bundle must hold, and
// the staging folders that earlier installs leave behind, on real files in a temporary folder.

#include "shell/components/updater/bundle.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "base/file/unique_fd.hpp"
#include "shell/components/updater/elf_header.hpp"
#include "shell/components/updater/staging.hpp"
#include "tests/support/bundle_folder.hpp"
#include "tests/unit/updater/updater_fixture.hpp"

namespace brelm::shell::updater {

namespace {

using testing::program_for_this_machine;

constexpr std::string_view kIdentifier = "app.brelm.test";

}  // namespace

class BundleTest : public UpdaterTest {
 protected:
  Result<Bundle> bundle_of(const std::filesystem::path& executable) const {
    return installed_bundle(executable, kIdentifier);
  }
};

// The extras written beside the bundle (a desktop entry named after the identifier, an empty
// folder, and a link that points back into bin) must not stop the folder from being found. The
// folder reported is the one that holds bin/, not bin/ itself.
TEST_F(BundleTest, AFolderWithTheMarkerAboveBinIsTheInstalledBundle) {
  const auto folder = folder_ / "opt" / "brelm";
  write(folder / "share" / "applications" / "app.brelm.test.desktop", "[Desktop Entry]\n");
  std::filesystem::create_directories(folder / "share" / "empty");
  std::filesystem::create_directories(folder / "lib");
  // The link target is relative, so it resolves to the bundle's own bin/brelm and stays inside the
  // folder.
  std::filesystem::create_symlink("../bin/brelm", folder / "lib" / "brelm");
  testing::write_bundle(folder, kIdentifier, "brelm", program_for_this_machine(""));
  const auto bundle = bundle_of(folder / "bin" / "brelm");
  ASSERT_TRUE(bundle) << bundle.error().message;
  EXPECT_EQ(bundle->folder, folder);
  EXPECT_EQ(bundle->identifier, kIdentifier);
  EXPECT_EQ(bundle->executable_name, "brelm");
}

// Installed into a folder that was new, then shared: what others put there would go with an update.
TEST_F(BundleTest, AFolderThatHoldsWhatItsMarkerDoesNotListCannotUpdateItself) {
  // Each case pairs an entry path, relative to the bundle's folder and spelled exactly as the
  // error quotes it, with the code that creates that entry.
  const struct {
    std::string added;
    std::function<void(const std::filesystem::path& folder)> add;
  } cases[] = {
      {"share/otherapp/data.txt",
       [this](const auto& folder) { write(folder / "share/otherapp/data.txt", "theirs"); }},
      {"share/app.brelm.test/last-page",
       [this](const auto& folder) { write(folder / "share/app.brelm.test/last-page", "/"); }},
      // A link to a folder is not walked into: it is an entry of its own.
      {"lib",
       [](const auto& folder) {
         // Only "lib" is expected in the error, not anything below /usr, which shows that the walk
         // stops at the link.
         std::filesystem::create_directory_symlink("/usr", folder / "lib");
       }},
      {"bin/helper",
       [](const auto& folder) { std::filesystem::create_symlink("brelm", folder / "bin/helper"); }},
  };
  for (const auto& [added, add] : cases) {
    // The added path also names a fresh folder under folder_, so each case starts from its own
    // clean bundle and never sees another case's entry.
    const auto folder = folder_ / added;
    // The bundle is written first and the stray entry is added after it, so the stray entry is the
    // only difference from an accepted bundle.
    testing::write_bundle(folder, kIdentifier, "brelm", program_for_this_machine(""));
    add(folder);
    const auto bundle = bundle_of(folder / "bin" / "brelm");
    // Streaming `added` names the case that failed, since all cases run in one test.
    ASSERT_FALSE(bundle) << added;
    EXPECT_EQ(bundle.error().message,
              "this installation cannot update itself: its folder holds what is not the "
              "program's (" +
                  added + ")");
  }
}

TEST_F(BundleTest, AnyOtherFolderCannotUpdateItself) {
  // A prefix that other programs share, as `cmake --install --prefix ~/.local` leaves it.
  const auto local = folder_ / ".local";
  // This prefix has a program at bin/brelm but no marker at all, only files of other programs.
  write(local / "bin" / "brelm", program_for_this_machine(""));
  write(local / "share" / "otherapp" / "data", "theirs");
  write(local / "state" / "otherapp" / "history", "theirs");
  // Markers that do not count: another program's, a link to one elsewhere, a folder.
  const auto others = folder_ / "others";
  // The marker file here is named for another identifier, so it does not count for app.brelm.test.
  write(others / "bin" / "brelm", "");
  write(others / "app.other.bundle", "");
  const auto linked = folder_ / "linked";
  write(linked / "bin" / "brelm", "");
  // The link has the right name but points at another program's marker elsewhere, which must not
  // be accepted as this bundle's marker.
  std::filesystem::create_symlink(others / "app.other.bundle", linked / "app.brelm.test.bundle");
  const auto folder_marker = folder_ / "folder-marker";
  write(folder_marker / "bin" / "brelm", "");
  // A folder, not a file, carries the marker's name.
  std::filesystem::create_directories(folder_marker / "app.brelm.test.bundle");
  // The marker, but the program is not in a bin/ below it.
  testing::write_bundle_marker(folder_ / "build", kIdentifier);
  // The program sits beside the marker rather than in a bin/ below it, so the folder above the
  // executable's folder holds no marker.
  write(folder_ / "build" / "brelm", "");

  // All five executables get the same general message, unlike the previous test, where the message
  // names one stray entry.
  for (const auto& executable :
       {local / "bin" / "brelm", others / "bin" / "brelm", linked / "bin" / "brelm",
        folder_marker / "bin" / "brelm", folder_ / "build" / "brelm"}) {
    const auto bundle = bundle_of(executable);
    ASSERT_FALSE(bundle) << executable;
    EXPECT_EQ(bundle.error().message,
              "this installation cannot update itself: update it the way it was installed");
  }
}

TEST_F(BundleTest, OnlyAProgramForThisMachineCounts) {
  // The variants below each change one header field of this program, so each refusal exercises a
  // single check.
  const std::string header = program_for_this_machine("");
  std::string other_class = header;
  other_class[4] = 1;  // EI_CLASS: 32-bit
  std::string other_byte_order = header;
  other_byte_order[5] = 2;  // EI_DATA: big-endian
  std::string relocatable = header;
  // e_type is two bytes wide; both bytes are written so nothing of the original type is left.
  relocatable[16] = 1;  // e_type: ET_REL, an object file
  relocatable[17] = 0;
  // The 20-byte "short" case is shorter than any ELF header, so the check must cope with a file
  // that ends inside the header.
  const std::vector<std::pair<std::string, std::string>> refused{{"script", "#!/bin/sh\nexit 0\n"},
                                                                 {"short", header.substr(0, 20)},
                                                                 {"empty", ""},
                                                                 {"32-bit", other_class},
                                                                 {"big-endian", other_byte_order},
                                                                 {"object file", relocatable}};
  for (const auto& [name, content] : refused) {
    write(folder_ / name, content);
    EXPECT_FALSE(is_program_for_this_machine(folder_ / name)) << name;
  }
  // Bytes after a valid header are accepted.
  write(folder_ / "program", header + "more");
  EXPECT_TRUE(is_program_for_this_machine(folder_ / "program"));
  // The running test binary must itself count. The /proc link is resolved first because, as the
  // last case shows, a link is refused.
  EXPECT_TRUE(is_program_for_this_machine(std::filesystem::read_symlink("/proc/self/exe")));
  std::filesystem::create_symlink(folder_ / "program", folder_ / "link");
  // A symlink to a file that was just accepted is refused, so the check judges the link itself and
  // does not follow it.
  EXPECT_FALSE(is_program_for_this_machine(folder_ / "link"));
}

class StaleStagingTest : public UpdaterTest {
 protected:
  // SetUp creates the area that the cleanup scans and puts a real installed bundle at
  // bundle_.folder, so the tests can check that the cleanup never reaches it.
  void SetUp() override {
    UpdaterTest::SetUp();
    std::filesystem::create_directories(area_);
    testing::write_bundle(bundle_.folder, kIdentifier, "brelm", program_for_this_machine(""));
  }

  // A staging folder as an install of `folder` leaves it, with the previous version in it.
  std::filesystem::path left_by_an_install(const std::string& name,
                                           const std::filesystem::path& folder) {
    const auto staging = area_ / name;
    // The staging folder's "bundle" file holds the path of the installed folder, as text; the
    // cleanup tests match on exactly this text.
    write(staging / "bundle", folder.string());
    // "previous" holds a full bundle, standing for the version that an install moved aside.
    testing::write_bundle(staging / "previous", kIdentifier, "brelm", program_for_this_machine(""));
    return staging;
  }

  // The cleanup is pointed at this folder inside the test's own folder rather than at the system
  // temporary folder.
  const std::filesystem::path area_ = folder_ / "tmp";
  const Bundle bundle_{.folder = folder_ / "opt" / "brelm",
                       .identifier = "app.brelm.test",
                       .executable_name = "brelm"};
};

TEST_F(StaleStagingTest, RemovesOnlyWhatInstallsOfThisBundleLeft) {
  // Both of these match on name prefix and recorded folder, so whether an install was interrupted
  // or finished makes no difference to the cleanup.
  const auto interrupted = left_by_an_install("app.brelm.test-update-a1b2c3", bundle_.folder);
  const auto finished = left_by_an_install("app.brelm.test-update-d4e5f6", bundle_.folder);
  // The folders kept are: one that names another installed folder, one with another identifier's
  // prefix, and one whose name lacks the "-update-" prefix.
  const std::vector<std::filesystem::path> kept{
      left_by_an_install("app.brelm.test-update-g7h8i9", folder_ / "elsewhere" / "brelm"),
      left_by_an_install("app.other-update-a1b2c3", bundle_.folder),
      left_by_an_install("unrelated", bundle_.folder)};
  // This folder has the right name but no "bundle" file, so nothing ties it to this bundle and it
  // must stay.
  std::filesystem::create_directories(area_ / "app.brelm.test-update-nobundle");

  remove_stale_staging_folders(area_, bundle_);

  EXPECT_FALSE(std::filesystem::exists(interrupted));
  EXPECT_FALSE(std::filesystem::exists(finished));
  for (const auto& folder : kept) EXPECT_TRUE(std::filesystem::exists(folder)) << folder;
  EXPECT_TRUE(std::filesystem::exists(area_ / "app.brelm.test-update-nobundle"));
  EXPECT_TRUE(std::filesystem::exists(bundle_.folder / "bin" / "brelm"));
}

TEST_F(StaleStagingTest, LeavesAFolderThatItsInstallKept) {
  std::filesystem::path kept;
  {
    // Here the folder is made through the real StagingFolder API rather than by hand. Whatever
    // keep() records must still hold after the object is destroyed at the closing brace.
    auto staging = StagingFolder::create(area_, bundle_);
    ASSERT_TRUE(staging) << staging.error().message;
    // The path is copied out because `staging` goes out of scope before the cleanup runs.
    kept = staging->path();
    // Written as the only copy of the previous version, so a wrongful removal would lose it.
    write(kept / "previous" / "bin" / "brelm", "the only copy of the previous version");
    staging->keep();
  }
  remove_stale_staging_folders(area_, bundle_);
  EXPECT_TRUE(std::filesystem::exists(kept / "previous" / "bin" / "brelm"));
}

TEST_F(StaleStagingTest, WaitsForTheInstallThatHoldsAFolderAndLeavesItIfKept) {
  const auto staging = left_by_an_install("app.brelm.test-update-j1k2l3", bundle_.folder);
  // The install that holds the folder, as another process would hold it.
  const file::UniqueFd held(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  // The cleanup runs on another thread so the test can change the folder while the cleanup has to
  // wait for the lock.
  auto cleanup =
      std::async(std::launch::async, [&] { remove_stale_staging_folders(area_, bundle_); });
  // The install keeps the previous version and ends.
  std::filesystem::remove(staging / "bundle");
  ASSERT_EQ(::flock(held.get(), LOCK_UN), 0);
  // get() waits for the cleanup to finish and rethrows anything it threw.
  cleanup.get();
  EXPECT_TRUE(std::filesystem::exists(staging / "previous" / "bin" / "brelm"));
}

}  // namespace brelm::shell::updater
