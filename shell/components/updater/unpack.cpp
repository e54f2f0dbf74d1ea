#include "shell/components/updater/unpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

// libarchive's own refusals stay on as a second line of defence behind the checks below.
constexpr int kExtractFlags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                              ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;

Error archive_failure(archive* handle) {
  const char* message = archive_error_string(handle);
  return {message != nullptr ? message : "the update package cannot be read"};
}

// A relative path that stays inside the folder it is relative to, read lexically.
bool stays_inside(const std::filesystem::path& path) {
  if (path.empty() || path.is_absolute()) return false;
  int depth = 0;
  for (const auto& part : path) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (part != "." && !part.empty()) {
      ++depth;
    }
  }
  return true;
}

bool has_parent_step(const std::filesystem::path& path) {
  for (const auto& part : path) {
    if (part == "..") return true;
  }
  return false;
}

Result<void> check_path(std::string_view name) {
  const std::filesystem::path path(name);
  if (path.is_absolute())
    return fail(fmt::format("the update package holds an absolute path: {}", name));
  if (has_parent_step(path)) {
    return fail(fmt::format("the update package holds a path that leaves its folder: {}", name));
  }
  return {};
}

Result<void> check_entry(archive_entry* entry) {
  const std::string_view name = archive_entry_pathname(entry);
  if (auto valid = check_path(name); !valid) return valid;
  // A hard link names an entry unpacked before it, which passed these checks itself.
  if (const char* target = archive_entry_hardlink(entry)) {
    if (!check_path(target)) {
      return fail(fmt::format("the update package holds a link that leaves its folder: {} -> {}",
                              name, target));
    }
    return {};
  }
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
      return {};
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      const std::filesystem::path resolved =
          std::filesystem::path(name).parent_path() / (target != nullptr ? target : "");
      if (target == nullptr || !stays_inside(resolved)) {
        return fail(fmt::format("the update package holds a link that leaves its folder: {} -> {}",
                                name, target != nullptr ? target : ""));
      }
      return {};
    }
    default:
      return fail(fmt::format("the update package holds a device or other special file: {}", name));
  }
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

Result<std::filesystem::path> the_one_folder(const std::filesystem::path& into) {
  std::error_code error;
  std::optional<std::filesystem::path> folder;
  // Stepped with an error code, as a failed step of a range-for throws on the worker thread.
  for (std::filesystem::directory_iterator entry(into, error), end; !error && entry != end;
       entry.increment(error)) {
    if (folder || !entry->is_directory(error) || entry->is_symlink(error)) {
      return fail("the update package must hold exactly one folder, the installed folder");
    }
    folder = entry->path();
  }
  if (error) return fail(fmt::format("{}: {}", into.string(), error.message()));
  if (!folder) return fail("the update package must hold exactly one folder, the installed folder");
  return *folder;
}

}  // namespace

Result<std::filesystem::path> unpack_package(const std::filesystem::path& archive_file,
                                             const std::filesystem::path& into) {
  ArchiveReader reader(archive_read_new());
  DiskWriter writer(archive_write_disk_new());
  if (!reader || !writer) return fail("the update package cannot be read: out of memory");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_write_disk_set_options(writer.get(), kExtractFlags);
  if (archive_read_open_filename(reader.get(), archive_file.c_str(), kReadBlock) != ARCHIVE_OK) {
    return std::unexpected(archive_failure(reader.get()));
  }
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return std::unexpected(archive_failure(reader.get()));
    if (auto valid = check_entry(entry); !valid) return std::unexpected(valid.error());
    root_in(entry, into);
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
  return the_one_folder(into);
}

}  // namespace brelm::shell::updater
