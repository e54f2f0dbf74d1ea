#include "shell/components/updater/unpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "shell/components/updater/download.hpp"
#include "shell/components/updater/unpacked_tree.hpp"

namespace brelm::shell::updater {

namespace {

struct ReadDeleter {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriteDeleter {
  void operator()(archive* writer) const { archive_write_free(writer); }
};
using ArchiveReader = std::unique_ptr<archive, ReadDeleter>;
using DiskWriter = std::unique_ptr<archive, WriteDeleter>;

constexpr std::size_t kReadBlock = 64 * 1024;

// libarchive's own refusals stay on as a second line of defence behind the checks of UnpackedTree.
constexpr int kExtractFlags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                              ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                              ARCHIVE_EXTRACT_NO_OVERWRITE;

Error archive_failure(archive* handle) {
  const char* message = archive_error_string(handle);
  return {message != nullptr ? message : "the update package cannot be read"};
}

Result<void> check_entry(archive_entry* entry, UnpackedTree& tree) {
  const char* name = archive_entry_pathname(entry);
  if (name == nullptr) return fail("the update package holds an entry without a name");
  if (const char* target = archive_entry_hardlink(entry)) return tree.add_hard_link(name, target);
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
      return tree.add_file(name);
    case AE_IFDIR:
      return tree.add_folder(name);
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      return tree.add_symlink(name, target != nullptr ? target : "");
    }
    default:
      return fail(fmt::format("the update package holds a device or other special file: {}", name));
  }
}

// Counted from the sizes the entries declare, before their data is written, so that a package
// that would fill the disk is refused while little of it is there.
Result<void> count_size(archive_entry* entry, std::uint64_t& unpacked, std::uint64_t max_bytes) {
  const auto size = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
  if (size > max_bytes - unpacked) {
    return fail(fmt::format("the update package unpacks to more than {}", size_text(max_bytes)));
  }
  unpacked += size;
  return {};
}

// Whatever the package says: no set-user-ID or set-group-ID program, nothing that another user may
// change, and no folder that its owner cannot open (the install and its clean-up walk them all).
void limit_permissions(archive_entry* entry) {
  mode_t mode = archive_entry_perm(entry) & ~(S_ISUID | S_ISGID | S_IWGRP | S_IWOTH);
  if (archive_entry_filetype(entry) == AE_IFDIR) mode |= S_IRWXU;
  archive_entry_set_perm(entry, mode);
}

Result<void> copy_data(archive* reader, archive* writer) {
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    if (status < ARCHIVE_WARN) return std::unexpected(archive_failure(reader));
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
      return std::unexpected(archive_failure(writer));
    }
  }
}

// Paths in the archive are relative to the folder it is unpacked into, and so are hard-link
// targets; the disk writer takes both as they are, so they are rooted there first.
void root_in(archive_entry* entry, const std::filesystem::path& into) {
  archive_entry_copy_pathname(entry, (into / archive_entry_pathname(entry)).c_str());
  if (const char* target = archive_entry_hardlink(entry)) {
    archive_entry_copy_hardlink(entry, (into / target).c_str());
  }
}

}  // namespace

Result<std::filesystem::path> unpack_package(const std::filesystem::path& archive_file,
                                             const std::filesystem::path& into,
                                             std::uint64_t max_unpacked_bytes) {
  // The disk writer refuses a path through any link, also one above the folder it unpacks into
  // (a temporary folder or a home reached through a link): that folder is ours, so its links are
  // resolved first.
  std::error_code error;
  const std::filesystem::path root = std::filesystem::canonical(into, error);
  if (error) return fail(fmt::format("{}: {}", into.string(), error.message()));
  ArchiveReader reader(archive_read_new());
  DiskWriter writer(archive_write_disk_new());
  if (!reader || !writer) return fail("the update package cannot be read: out of memory");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_write_disk_set_options(writer.get(), kExtractFlags);
  if (archive_read_open_filename(reader.get(), archive_file.c_str(), kReadBlock) != ARCHIVE_OK) {
    return std::unexpected(archive_failure(reader.get()));
  }
  UnpackedTree tree;
  std::uint64_t unpacked = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return std::unexpected(archive_failure(reader.get()));
    if (auto valid = check_entry(entry, tree); !valid) return std::unexpected(valid.error());
    if (auto counted = count_size(entry, unpacked, max_unpacked_bytes); !counted) {
      return std::unexpected(counted.error());
    }
    limit_permissions(entry);
    root_in(entry, root);
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
      return std::unexpected(archive_failure(writer.get()));
    }
    if (archive_entry_size(entry) > 0) {
      if (auto copied = copy_data(reader.get(), writer.get()); !copied)
        return std::unexpected(copied.error());
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
      return std::unexpected(archive_failure(writer.get()));
    }
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    return std::unexpected(archive_failure(writer.get()));
  }
  auto folder = tree.package_folder();
  if (!folder) return std::unexpected(folder.error());
  return root / *folder;
}

}  // namespace brelm::shell::updater
