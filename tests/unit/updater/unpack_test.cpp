// Unpacking an update package: real archives written with libarchive, unpacked into a temporary
// folder, every entry checked as it arrives.

#include "shell/components/updater/unpack.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/minisign_tool.hpp"
#include "tests/support/tar_package.hpp"
#include "tests/support/temporary_folder.hpp"

namespace brelm::shell::updater {

namespace {

using test_support::read_file;
using testing::TarEntry;

// 1 MiB; the unpacked bounds below are written in it.
constexpr std::uint64_t kMiB = 1024 * 1024;
// 1 GiB, far above anything these archives unpack to, so only tests that pass their own bound meet
// one.
constexpr std::uint64_t kNoBound = 1024 * kMiB;

std::string outcome(const Result<std::filesystem::path>& unpacked) {
  return unpacked ? "(unpacked)" : unpacked.error().message;
}

// Each `unpack` rewrites the archive and empties `into_` first. Loops of cases therefore never see
// output from an earlier case.
class UnpackTest : public ::testing::Test {
 protected:
  // Unpacks `entries` into a fresh folder.
  Result<std::filesystem::path> unpack(const std::vector<TarEntry>& entries,
                                       std::uint64_t max_unpacked_bytes = kNoBound) {
    // Entries are written in the order given. Several cases depend on that order, such as a link
    // that comes before its target.
    testing::write_tar_gz(archive_, entries);
    std::filesystem::remove_all(into_);
    std::filesystem::create_directory(into_);
    return unpack_package(archive_, into_, max_unpacked_bytes);
  }

  // The bytes of the files written so far.
  std::uint64_t bytes_written() const {
    // Counts regular files only. Symlinks are skipped even when they point at files, and a hard
    // link adds its size again for each name.
    std::uint64_t total = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(into_)) {
      if (item.is_regular_file() && !item.is_symlink()) total += item.file_size();
    }
    return total;
  }

  unsigned mode_of(const std::string& path) const {
    struct stat status {};
    // `lstat` reads a link's own mode, not its target's. The mask keeps the permission bits plus
    // the setuid, setgid and sticky bits.
    EXPECT_EQ(::lstat((into_ / path).c_str(), &status), 0) << path;
    return status.st_mode & 07777U;
  }

  // Members are initialised in declaration order. `scratch_` therefore exists before `archive_`
  // and `into_` take paths inside it.
  brelm::testing::TemporaryFolder scratch_{brelm::testing::current_test_prefix("brelm-unpack")};
  const std::filesystem::path archive_ = scratch_.path() / "package.tar.gz";
  const std::filesystem::path into_ = scratch_.path() / "unpacked";
};

struct LinkCase {
  std::string name;
  std::vector<TarEntry> entries;
  std::string error;
};

class RefusedLinks : public UnpackTest, public ::testing::WithParamInterface<LinkCase> {};

// Every case starts from a valid package folder and binary, so the refusal comes from the case's
// own entries.
TEST_P(RefusedLinks, AreFollowedAsTheSystemWillFollowThem) {
  std::vector<TarEntry> entries{TarEntry::folder("brelm"),
                                TarEntry::file("brelm/bin/brelm", "0.4.0", 0755)};
  entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
  EXPECT_EQ(outcome(unpack(entries)), GetParam().error);
}

// Each instance is named by its `LinkCase::name`. Worked examples: "a/b/top" leads from brelm/a/b
// up two to brelm, so "top/../other" lands in the unpack folder, outside brelm. With brelm/m
// pointing at brelm, the earlier "m/../x" resolves to a sibling of brelm. "../bin" is harmless in
// brelm/bin, but read from brelm as a hard link it leaves.
INSTANTIATE_TEST_SUITE_P(
    Links, RefusedLinks,
    ::testing::Values(
        // Up to the folder the package is unpacked into, which is not the package's.
        LinkCase{"ToTheUnpackFolder",
                 {TarEntry::symlink("brelm/up", "..")},
                 "the update package holds a link that leaves its folder: brelm/up -> .."},
        LinkCase{"ChainUpAndUp",
                 {TarEntry::symlink("brelm/a", ".."), TarEntry::symlink("brelm/b", "a/../..")},
                 "the update package holds a link that leaves its folder: brelm/a -> .."},
        // Read as text each of these stays inside; followed as the system does, ".." after a link
        // leaves the folder the link leads to.
        LinkCase{"ParentOfALinkToThePackageFolder",
                 {TarEntry::symlink("brelm/here", "."),
                  TarEntry::symlink("brelm/b", "here/../brelm/bin")},
                 "the update package holds a link that leaves its folder: brelm/b -> "
                 "here/../brelm/bin"},
        LinkCase{"ParentOfADeepLinkUp",
                 {TarEntry::folder("brelm/a/b"), TarEntry::symlink("brelm/a/b/top", "../.."),
                  TarEntry::symlink("brelm/c", "a/b/top/../other")},
                 "the update package holds a link that leaves its folder: brelm/c -> "
                 "a/b/top/../other"},
        // A link unpacked later changes where an earlier one leads.
        LinkCase{"MadeToLeaveByALaterLink",
                 {TarEntry::symlink("brelm/l", "m/../x"), TarEntry::symlink("brelm/m", ".")},
                 "the update package holds a link that leaves its folder: brelm/l -> m/../x"},
        // A hard link to a link is that link, read from the hard link's folder.
        LinkCase{"HardLinkToALinkThatLeavesFromItsNewPlace",
                 {TarEntry::symlink("brelm/bin/up", "../bin"),
                  TarEntry::hard_link("brelm/h", "brelm/bin/up")},
                 "the update package holds a link that leaves its folder: brelm/h -> ../bin"},
        LinkCase{"HardLinkThroughALink",
                 {TarEntry::symlink("brelm/lib", "bin"),
                  TarEntry::hard_link("brelm/copy", "brelm/lib/brelm")},
                 "the update package holds a path through a link or a file: brelm/copy -> "
                 "brelm/lib/brelm"},
        LinkCase{"HardLinkOutsideThePackageFolder",
                 {TarEntry::hard_link("brelm/h", "other/file")},
                 "the update package holds a link that leaves its folder: brelm/h -> other/file"},
        LinkCase{"HardLinkToNothingUnpacked",
                 {TarEntry::hard_link("brelm/h", "brelm/missing")},
                 "the update package holds a hard link to no file it holds: brelm/h -> "
                 "brelm/missing"},
        LinkCase{"Loop",
                 {TarEntry::symlink("brelm/a", "b"), TarEntry::symlink("brelm/b", "a")},
                 "the update package holds a link that cannot be followed: brelm/a -> b"},
        LinkCase{"EmptyTarget",
                 {TarEntry::symlink("brelm/empty", "")},
                 "the update package holds a link that leaves its folder: brelm/empty -> "},
        LinkCase{"WrittenThroughALink",
                 {TarEntry::symlink("brelm/lib", "bin"), TarEntry::file("brelm/lib/extra", "x")},
                 "the update package holds a path through a link or a file: brelm/lib/extra"},
        LinkCase{"ReplacingAnEarlierEntry",
                 {TarEntry::symlink("brelm/bin/brelm", "../elsewhere")},
                 "the update package holds brelm/bin/brelm twice"},
        LinkCase{"PackageFolderReplacedByALink",
                 {TarEntry::symlink("brelm", "/etc")},
                 "the update package must hold exactly one folder, the installed folder"}),
    [](const auto& test) { return test.param.name; });

TEST_F(UnpackTest, KeepsLinksThatStayInside) {
  // Accepts "./" prefixes, links whose target arrives later, and entries before their folder's own
  // entry. For "again": here is brelm, lib is brelm/bin, ".." is brelm, and "bin/brelm" is the
  // binary, so it stays inside.
  const auto unpacked = unpack({
      TarEntry::symlink("./brelm/early", "bin/later"),  // to an entry that comes after it
      TarEntry::folder("./brelm"), TarEntry::file("brelm/bin/brelm", "0.4.0", 0755),
      TarEntry::file("brelm/bin/later", "later"), TarEntry::symlink("brelm/lib", "bin"),
      TarEntry::symlink("brelm/bin/latest", "../lib/brelm"), TarEntry::symlink("brelm/here", "."),
      TarEntry::symlink("brelm/again", "here/lib/../bin/brelm"),
      TarEntry::hard_link("brelm/copy", "./brelm/bin/brelm"),
      TarEntry::hard_link("brelm/lib-too", "brelm/lib"),  // a link, read from the same folder
      TarEntry::folder("brelm/bin"),                      // a folder may be named again
  });
  ASSERT_TRUE(unpacked) << unpacked.error().message;
  // `equivalent` compares the folders themselves, since the returned path may be spelled
  // differently from `into_ / "brelm"`.
  EXPECT_TRUE(std::filesystem::equivalent(*unpacked, into_ / "brelm"));
  for (const char* path : {"bin/latest", "again", "copy"}) {
    EXPECT_EQ(read_file(*unpacked / path), "0.4.0") << path;
  }
  EXPECT_EQ(read_file(*unpacked / "early"), "later");
  EXPECT_EQ(read_file(*unpacked / "lib-too" / "brelm"), "0.4.0");
}

// A second folder or a file beside the package's folder is refused when it arrives, before any of
// it is written: the error comes before the large file that follows it.
TEST_F(UnpackTest, RefusesASecondFolderBeforeWritingIt) {
  // One case is a second top-level folder and one a file at the top. Each carries 4 MiB that must
  // never be written.
  for (const TarEntry& beside : {TarEntry::file("other/huge", std::string(4 * kMiB, '\0')),
                                 TarEntry::file("README", std::string(4 * kMiB, '\0'))}) {
    EXPECT_EQ(outcome(unpack({TarEntry::folder("brelm"),
                              TarEntry::file("brelm/bin/brelm", "0.4.0", 0755), beside})),
              "the update package must hold exactly one folder, the installed folder")
        << beside.path;
    // The 5 bytes are the binary's "0.4.0" alone, so the refusal came before the 4 MiB entry was
    // written.
    EXPECT_EQ(bytes_written(), 5U) << beside.path;
  }
  // An empty archive breaks the same one-folder rule.
  EXPECT_EQ(outcome(unpack({})),
            "the update package must hold exactly one folder, the installed folder");
}

// Many large files of zeros make a small package; the sizes they declare stop it before the disk
// fills.
TEST_F(UnpackTest, RefusesAPackageThatUnpacksToMoreThanTheBound) {
  std::vector<TarEntry> bomb{TarEntry::folder("brelm")};
  // 64 files of 0.5 MiB of zeros is 32 MiB unpacked against a 2 MiB bound. The zeros compress the
  // archive below 2 MiB, and the checks below prove it.
  for (int i = 0; i < 64; ++i) {
    bomb.push_back(TarEntry::file("brelm/zeros-" + std::to_string(i), std::string(kMiB / 2, '\0')));
  }
  EXPECT_EQ(outcome(unpack(bomb, 2 * kMiB)), "the update package unpacks to more than 2 MiB");
  EXPECT_LE(bytes_written(), 2 * kMiB);
  EXPECT_LT(std::filesystem::file_size(archive_), 2 * kMiB);
}

// 600 + 424 = 1024 bytes. Under a bound of 1024 they fit; under 1023 they are refused, and the
// message uses bytes rather than MiB.
TEST_F(UnpackTest, ExactlyTheBoundIsUnpacked) {
  const std::vector<TarEntry> entries{TarEntry::folder("brelm"),
                                      TarEntry::file("brelm/a", std::string(600, 'a')),
                                      TarEntry::file("brelm/b", std::string(424, 'b'))};
  EXPECT_EQ(outcome(unpack(entries, 1024)), "(unpacked)");
  EXPECT_EQ(outcome(unpack(entries, 1023)), "the update package unpacks to more than 1023 bytes");
}

// Worked modes: 0777 becomes 0755, and 02777, 04777 and 06775 lose their set-id bits and become
// 0755. 0666 becomes 0644, so group write is cleared as well as others' write. The owner always
// gains rwx on folders: 0 becomes 0700, and 0070 becomes 0770 less group write, 0750.
TEST_F(UnpackTest, ClearsSetIdBitsAndWritePermissionOfOthersAndOpensEveryFolder) {
  const auto unpacked = unpack({
      TarEntry::folder("brelm", 0777),
      TarEntry::folder("brelm/bin", 02777),
      TarEntry::file("brelm/bin/brelm", "0.4.0", 0755),
      TarEntry::file("brelm/bin/helper", "#!/bin/sh\n", 04777),
      TarEntry::file("brelm/bin/tool", "#!/bin/sh\n", 06775),
      TarEntry::file("brelm/share.txt", "text", 0666),
      TarEntry::folder("brelm/locked", 0),
      TarEntry::file("brelm/locked/inside", "x", 0640),
      TarEntry::folder("brelm/private", 0070),
  });
  ASSERT_TRUE(unpacked) << unpacked.error().message;
  EXPECT_EQ(mode_of("brelm"), 0755U);
  EXPECT_EQ(mode_of("brelm/bin"), 0755U);
  EXPECT_EQ(mode_of("brelm/bin/brelm"), 0755U);
  EXPECT_EQ(mode_of("brelm/bin/helper"), 0755U);
  EXPECT_EQ(mode_of("brelm/bin/tool"), 0755U);
  EXPECT_EQ(mode_of("brelm/share.txt"), 0644U);
  EXPECT_EQ(mode_of("brelm/locked"), 0700U);
  EXPECT_EQ(mode_of("brelm/private"), 0750U);
  // The opened folder lets the file inside it be read.
  EXPECT_EQ(read_file(*unpacked / "locked" / "inside"), "x");
}

// The folder it unpacks into may lie below a link, as a home or a temporary folder may.
TEST_F(UnpackTest, UnpacksIntoAFolderReachedThroughALink) {
  const std::filesystem::path real = scratch_.path() / "real";
  std::filesystem::create_directory(real);
  // The link lies above the unpack folder, outside the package, so it must not count as a link the
  // package holds.
  std::filesystem::create_directory_symlink(real, scratch_.path() / "link");
  const std::filesystem::path into = scratch_.path() / "link" / "unpacked";
  std::filesystem::create_directory(into);
  testing::write_tar_gz(
      archive_, {TarEntry::folder("brelm"), TarEntry::file("brelm/bin/brelm", "0.4.0", 0755)});
  // Called directly, not through `unpack`, so the unpack folder is the path through the link.
  const auto unpacked = unpack_package(archive_, into, kNoBound);
  ASSERT_TRUE(unpacked) << unpacked.error().message;
  EXPECT_EQ(read_file(*unpacked / "bin" / "brelm"), "0.4.0");
}

}  // namespace

}  // namespace brelm::shell::updater
