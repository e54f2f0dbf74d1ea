/*
 * Builds gzip-compressed tar archives for tests with libarchive, either from a list of TarEntry
 * values written exactly as given or by walking a real folder. Both paths get their writer from
 * open_writer, which sets gzip and the restricted pax format, then write one header per entry
 * followed by its bytes, and close the writer last. Closing is where libarchive finishes the gzip
 * stream, so the close is asserted separately. Failures surface as gtest failures, not return
 * values.
 */
#include "tests/support/tar_package.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

namespace brelm::testing {

namespace {

// Deleters that let the unique_ptr aliases below free libarchive's writer and entries on every way
// out, including the early return of a failed ASSERT.
struct WriterDeleter {
  void operator()(archive* writer) const { archive_write_free(writer); }
};
struct EntryDeleter {
  void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using ArchiveWriter = std::unique_ptr<archive, WriterDeleter>;
using ArchiveEntry = std::unique_ptr<archive_entry, EntryDeleter>;

ArchiveWriter open_writer(const std::filesystem::path& file) {
  ArchiveWriter writer(archive_write_new());
  archive_write_add_filter_gzip(writer.get());
  // Level 1 trades archive size for speed, which matters when a test packs a whole program.
  archive_write_set_filter_option(writer.get(), "gzip", "compression-level", "1");
  archive_write_set_format_pax_restricted(writer.get());
  // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning void;
  // on failure the writer is still returned and the writes after it fail.
  EXPECT_EQ(archive_write_open_filename(writer.get(), file.c_str()), ARCHIVE_OK)
      << archive_error_string(writer.get());
  return writer;
}

// Sets path and permission bits first, then the fields of each kind; only a File gets a size, so
// only its content matches its header.
void write_entry(archive* writer, const TarEntry& wanted) {
  ArchiveEntry entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), wanted.path.c_str());
  archive_entry_set_perm(entry.get(), wanted.mode);
  switch (wanted.kind) {
    case TarEntry::Kind::File:
      archive_entry_set_filetype(entry.get(), AE_IFREG);
      archive_entry_set_size(entry.get(), static_cast<la_int64_t>(wanted.content.size()));
      break;
    case TarEntry::Kind::Folder:
      archive_entry_set_filetype(entry.get(), AE_IFDIR);
      break;
    case TarEntry::Kind::Symlink:
      archive_entry_set_filetype(entry.get(), AE_IFLNK);
      archive_entry_set_symlink(entry.get(), wanted.target.c_str());
      break;
    case TarEntry::Kind::HardLink:
      // A hard link is a regular-file header that names its target and carries no data of its own.
      archive_entry_set_filetype(entry.get(), AE_IFREG);
      archive_entry_set_hardlink(entry.get(), wanted.target.c_str());
      break;
    case TarEntry::Kind::CharacterDevice:
      archive_entry_set_filetype(entry.get(), AE_IFCHR);
      // Fixed major and minor numbers, so every device entry is the same node.
      archive_entry_set_rdevmajor(entry.get(), 1);
      archive_entry_set_rdevminor(entry.get(), 3);
      break;
  }
  // A failed ASSERT returns only from write_entry, so write_tar_gz goes on with the next entry.
  ASSERT_EQ(archive_write_header(writer, entry.get()), ARCHIVE_OK) << archive_error_string(writer);
  // Empty content writes the header alone, giving a zero-length file.
  if (!wanted.content.empty()) {
    archive_write_data(writer, wanted.content.data(), wanted.content.size());
  }
}

// Streams a file from disk into one entry; its size is taken before the header is written, and the
// bytes that follow must match that size.
void write_file_entry(archive* writer, const std::filesystem::path& file, const std::string& path,
                      unsigned mode) {
  ArchiveEntry entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), path.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), mode);
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(std::filesystem::file_size(file)));
  ASSERT_EQ(archive_write_header(writer, entry.get()), ARCHIVE_OK) << archive_error_string(writer);
  std::ifstream in(file, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  // A short last read fails yet leaves gcount set, so the tail is still written: a 2.5 MiB file is
  // written as 1 MiB, 1 MiB, then 0.5 MiB, and the loop ends when gcount reaches 0.
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    archive_write_data(writer, buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
}

TarEntry make(TarEntry::Kind kind, std::string path, std::string content, std::string target,
              unsigned mode) {
  return {.kind = kind,
          .path = std::move(path),
          .content = std::move(content),
          .target = std::move(target),
          .mode = mode};
}

}  // namespace

TarEntry TarEntry::file(std::string path, std::string content, unsigned mode) {
  return make(Kind::File, std::move(path), std::move(content), {}, mode);
}
TarEntry TarEntry::folder(std::string path, unsigned mode) {
  return make(Kind::Folder, std::move(path), {}, {}, mode);
}
TarEntry TarEntry::symlink(std::string path, std::string target) {
  // Symbolic links are given 0777; hard links and devices 0644.
  return make(Kind::Symlink, std::move(path), {}, std::move(target), 0777);
}
TarEntry TarEntry::hard_link(std::string path, std::string target) {
  return make(Kind::HardLink, std::move(path), {}, std::move(target), 0644);
}
TarEntry TarEntry::device(std::string path) {
  return make(Kind::CharacterDevice, std::move(path), {}, {}, 0644);
}

void write_tar_gz(const std::filesystem::path& file, const std::vector<TarEntry>& entries) {
  ArchiveWriter writer = open_writer(file);
  for (const TarEntry& entry : entries) write_entry(writer.get(), entry);
  ASSERT_EQ(archive_write_close(writer.get()), ARCHIVE_OK);
}

void pack_folder(const std::filesystem::path& file, const std::filesystem::path& folder,
                 const std::string& name) {
  ArchiveWriter writer = open_writer(file);
  // The top-level folder comes first, with folder()'s default mode 0755 rather than the mode of
  // `folder` itself.
  write_entry(writer.get(), TarEntry::folder(name));
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    // Every path is nested under `name`: with folder /tmp/x and name "pkg", /tmp/x/bin/app becomes
    // "pkg/bin/app".
    const std::string path = name + "/" + item.path().lexically_relative(folder).string();
    // Keeps only the permission bits, including setuid, setgid and sticky, from
    // std::filesystem::perms.
    const auto mode = static_cast<unsigned>(item.status().permissions()) & 07777U;
    // status() follows symbolic links, so a link to a folder becomes an empty folder entry (the
    // iterator does not descend through it) and a link to a file is packed as a copy of that file.
    if (item.is_directory()) {
      write_entry(writer.get(), TarEntry::folder(path, mode));
    } else {
      write_file_entry(writer.get(), item.path(), path, mode);
    }
  }
  ASSERT_EQ(archive_write_close(writer.get()), ARCHIVE_OK);
}

}  // namespace brelm::testing
