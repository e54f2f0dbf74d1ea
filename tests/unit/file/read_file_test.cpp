/*
 * Tests read_regular_file with a 64-byte bound on files made in the scratch folder: a file of
 * exactly 64 bytes, an empty file and a link to a file are read whole, while a larger file, a
 * FIFO, a link to a device, a folder and a missing path each give an error naming the path and the
 * cause.
 */
#include "base/file/read_file.hpp"

#include <sys/stat.h>

#include <string>

#include "tests/unit/file/scratch_folder.hpp"

namespace brelm::file {
namespace {

using ReadRegularFile = ScratchFolder;

TEST_F(ReadRegularFile, GivesTheWholeContentUpToTheBound) {
  write(folder_ / "exact", std::string(64, 'x'));
  // Exactly the bound is still accepted; the next test's 65 bytes are one too many.
  EXPECT_EQ(read_regular_file(folder_ / "exact", 64), std::string(64, 'x'));
  write(folder_ / "empty", "");
  EXPECT_EQ(read_regular_file(folder_ / "empty", 64), "");
  // A link to a regular file reads that file.
  std::filesystem::create_symlink(folder_ / "exact", folder_ / "link");
  EXPECT_EQ(read_regular_file(folder_ / "link", 64), std::string(64, 'x'));
}

TEST_F(ReadRegularFile, RefusesWhatIsNotASmallRegularFile) {
  write(folder_ / "large", std::string(65, 'x'));
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  // Whether a link is accepted depends on what it points to, so an endless device is refused
  // before anything is read.
  std::filesystem::create_symlink("/dev/zero", folder_ / "zeros");
  std::filesystem::create_directory(folder_ / "folder");
  const struct {
    const char* name;
    const char* cause;
  } cases[] = {
      {"large", "larger than 64 bytes"},
      {"fifo", "not a regular file"},  // no writer ever comes: reading must not wait for one
      {"zeros", "not a regular file"},
      {"folder", "not a regular file"},
      {"missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const auto path = folder_ / c.name;
    // Each error has the form "cannot read <path>: <cause>".
    EXPECT_EQ(read_regular_file(path, 64),
              std::unexpected("cannot read " + path.string() + ": " + c.cause))
        << c.name;
  }
}

}  // namespace
}  // namespace brelm::file
