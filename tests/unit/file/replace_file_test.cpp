/*
 * Tests replace_file: it replaces a whole file, creates missing folders, replaces a symbolic link
 * instead of writing through it, keeps the old file intact and leaves no temporary behind when a
 * write fails, and reports a folder it cannot create.
 */
#include "base/file/replace_file.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "tests/unit/file/scratch_folder.hpp"

namespace brelm::file {
namespace {

using ReplaceFile = ScratchFolder;

// Sorted so that comparisons do not depend on the order the folder is listed in.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

TEST_F(ReplaceFile, WritesTheWholeFileAndCreatesItsFolder) {
  const auto path = folder_ / "a" / "b" / "state.json";
  ASSERT_TRUE(replace_file(path, "first"));
  ASSERT_TRUE(replace_file(path, "second"));
  EXPECT_EQ(read(path), "second");
  // Only the file itself is left, so neither replacement left a temporary beside it.
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"state.json"});
}

TEST_F(ReplaceFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  write(folder_ / "victim", "precious");
  std::filesystem::create_symlink(folder_ / "victim", folder_ / "state.json");
  ASSERT_TRUE(replace_file(folder_ / "state.json", "mine"));
  EXPECT_EQ(read(folder_ / "victim"), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(folder_ / "state.json"));
  EXPECT_EQ(read(folder_ / "state.json"), "mine");
}

// The file-size limit makes the write fail halfway, as a full disk would.
TEST_F(ReplaceFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind) {
  write(folder_ / "state.json", "old content");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // When the limit is exceeded the signal SIGXFSZ would end the process; ignoring it makes the
  // write fail with an error instead.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // A 4096-byte limit is far below the 100,000 bytes written, so the write stops partway through.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto written = replace_file(folder_ / "state.json", std::string(100'000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(written);
  // rfind at position 0 returning 0 is a prefix check; the system's message follows the prefix.
  EXPECT_EQ(written.error().rfind("cannot write " + (folder_ / "state.json").string() + ": ", 0),
            0U)
      << written.error();
  EXPECT_EQ(read(folder_ / "state.json"), "old content");
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"state.json"});
}

TEST_F(ReplaceFile, AFolderThatCannotBeMadeIsReported) {
  // A regular file where a folder must go makes creating that folder fail.
  write(folder_ / "blocker", "a file where the folder should be");
  const auto written = replace_file(folder_ / "blocker" / "state.json", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().rfind("cannot create " + (folder_ / "blocker").string() + ": ", 0), 0U)
      << written.error();
}

}  // namespace
}  // namespace brelm::file
