// Putting the new folder in place: the one-step exchange on the real file system, and the fallback
// moves with the failures a real file system rarely shows stood in for.

#include "shell/components/updater/swap.hpp"

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "shell/components/updater/staging.hpp"
#include "tests/support/minisign_tool.hpp"
#include "tests/unit/updater/updater_fixture.hpp"

namespace brelm::shell::updater {

// Each test starts with an installed folder holding "old" and a staging folder made for that
// bundle. Inside the staging folder, "unpacked" holds "new" and stands for the unpacked update.
class SwapTest : public UpdaterTest {
 protected:
  void SetUp() override {
    UpdaterTest::SetUp();
    installed_ = folder_ / "Brelm.app";
    write(installed_ / "version", "old");
    auto staging = StagingFolder::create(
        folder_,
        Bundle{.folder = installed_, .identifier = "app.brelm.test", .executable_name = "brelm"});
    // A failed `ASSERT` in `SetUp` ends the test before any swap runs. `staging_` is an optional
    // so it can be filled from the moved result here.
    ASSERT_TRUE(staging);
    staging_.emplace(*std::move(staging));
    new_folder_ = staging_->path() / "unpacked";
    write(new_folder_ / "version", "new");
  }

  using Refused =
      std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;

  // The real moves, but an exchange refused with `error`, and the moves `refused` names refused.
  static FileMoves moves(int error, Refused refused = {}) {
    return {.exchange = [error](const auto&, const auto&) { return error; },
            .move =
                [refused](const std::filesystem::path& from, const std::filesystem::path& to) {
                  // `EIO` is the error for a refused move. Its system text, "Input/output error",
                  // appears in the message checked further down.
                  if (refused && refused(from, to)) return EIO;
                  return system_file_moves().move(from, to);
                }};
  }

  std::string installed_version() const { return test_support::read_file(installed_ / "version"); }

  // Returns the path that now holds the replaced contents: the new folder's old place after an
  // exchange, or `aside()` after the two-move fallback.
  Result<std::filesystem::path> swap(const FileMoves& moves = system_file_moves()) {
    return swap_into_place(new_folder_, installed_, aside(), *staging_, moves);
  }
  std::filesystem::path aside() const { return staging_->path() / "previous"; }

  std::filesystem::path installed_;
  std::filesystem::path new_folder_;
  std::optional<StagingFolder> staging_;
};

// After the exchange the two folders have traded places. The staging path now holds the old
// version, so removing staging removes it.
TEST_F(SwapTest, ExchangesInOneStep) {
  const auto replaced = swap();
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_EQ(installed_version(), "new");
  EXPECT_EQ(*replaced, new_folder_);
  EXPECT_EQ(test_support::read_file(new_folder_ / "version"),
            "old");  // goes with the staging folder
}

// A permission error from the exchange is final: no fallback moves run. Because nothing changes,
// the second errno starts from the same state as the first.
TEST_F(SwapTest, AnExchangeRefusedForLackOfPermissionChangesNothing) {
  for (const int error : {EACCES, EPERM}) {
    const auto swapped = swap(moves(error));
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.error().message, "Failed to move the new app into place");
    EXPECT_EQ(installed_version(), "old");
  }
}

// Any other exchange error falls back to two moves. The installed folder goes to `aside()`, then
// the new folder takes its place.
TEST_F(SwapTest, OtherwiseFallsBackToTwoMoves) {
  const auto replaced = swap(moves(EINVAL));
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_EQ(installed_version(), "new");
  EXPECT_EQ(*replaced, aside());
  EXPECT_EQ(test_support::read_file(aside() / "version"), "old");
}

TEST_F(SwapTest, AMoveRefusedForLackOfPermissionLeavesThePreviousFolderInPlace) {
  for (const int error : {EACCES, EPERM}) {
    // The installed folder cannot go aside, or the new one cannot take its place.
    for (const bool refuse_first : {true, false}) {
      FileMoves refusing = moves(EINVAL);
      // `refuse_first` refuses moving the installed folder aside. Otherwise the installed folder
      // goes aside and the new folder's move is refused, so the previous folder must be moved
      // back. Either way the new folder stays where it was.
      refusing.move = [&, error, refuse_first](const auto& from, const auto& to) {
        if (from == (refuse_first ? installed_ : new_folder_)) return error;
        return system_file_moves().move(from, to);
      };
      const auto swapped = swap(refusing);
      ASSERT_FALSE(swapped);
      EXPECT_EQ(swapped.error().message, "Failed to move the new app into place");
      EXPECT_EQ(installed_version(), "old");
      EXPECT_EQ(test_support::read_file(new_folder_ / "version"), "new");
    }
  }
}

// A refusal that is not about permission, here `EIO`, gives the installed path and the system's
// error text. The previous folder is still put back.
TEST_F(SwapTest, PutsThePreviousFolderBackWhenTheNewOneCannotMove) {
  const auto swapped =
      swap(moves(EINVAL, [this](const auto& from, const auto&) { return from == new_folder_; }));
  ASSERT_FALSE(swapped);
  EXPECT_EQ(swapped.error().message, installed_.string() + ": Input/output error");
  EXPECT_EQ(installed_version(), "old");
}

// Every move into the installed path fails, so both the new folder and the restore fail. The old
// folder then stays at `previous_version_path`, beside where it was, and the message names that
// path.
TEST_F(SwapTest, LeavesThePreviousFolderBesideItWhenItCannotGoBack) {
  // Nothing can move into the installed folder's place once it has gone aside.
  const auto swapped =
      swap(moves(EINVAL, [this](const auto&, const auto& to) { return to == installed_; }));
  ASSERT_FALSE(swapped);
  const auto kept = folder_ / "Brelm (previous version).app";
  EXPECT_EQ(swapped.error().message,
            "failed to install the update and to restore the previous app, which was left at " +
                kept.string());
  EXPECT_EQ(test_support::read_file(kept / "version"), "old");
}

TEST(PreviousVersion, GoesBeforeTheExtension) {
  // The suffix goes before the last extension; a path with no extension gets it at the end.
  EXPECT_EQ(previous_version_path("/Applications/Brelm.app"),
            "/Applications/Brelm (previous version).app");
  EXPECT_EQ(previous_version_path("/opt/brelm"), "/opt/brelm (previous version)");
}

TEST_F(SwapTest, StagesBesideTheInstalledFolderWhenTheTemporaryFolderIsElsewhere) {
  // With the environment's own temporary folder, staging happens there.
  EXPECT_EQ(*staging_area(installed_), std::filesystem::temp_directory_path());
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  // TMPDIR is saved and set back, so later tests see the temporary folder they started with.
  const char* kept = std::getenv("TMPDIR");
  const std::string previous = kept != nullptr ? kept : "";
  ::setenv("TMPDIR", "/dev/shm", 1);
  // With TMPDIR on another mount, staging falls back to the installed folder's parent.
  const auto beside = staging_area(installed_);
  ::setenv("TMPDIR", previous.c_str(), 1);
  if (previous.empty()) ::unsetenv("TMPDIR");
  // /dev/shm is a mount point: neither the temporary folder nor its parent shares its device.
  const auto nowhere = staging_area("/dev/shm");
  EXPECT_EQ(*beside, folder_);
  EXPECT_EQ(nowhere.error().message, "temp directory is not on the same mount point as the app");
}

}  // namespace brelm::shell::updater
