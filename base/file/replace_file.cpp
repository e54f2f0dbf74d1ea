/*
 * Replaces a file's content through a sibling temporary file. replace_file creates any missing
 * parent folders, picks a random name with temporary_beside, opens it exclusively, and hands the
 * descriptor to write_all, which writes every byte and syncs it. It then closes the descriptor,
 * checking the result, and renames the temporary over the target. Every error is worded by failure
 * as one line, "cannot <doing> <path>: <cause>". Any failure after the temporary exists removes it
 * again.
 */
#include "base/file/replace_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

#include "base/file/unique_fd.hpp"

namespace brelm::file {

namespace {

// A name beside the target with 64 random bits in it.
std::optional<std::filesystem::path> temporary_beside(const std::filesystem::path& path) {
  // Eight bytes become sixteen hex digits, each byte as two, so "a/b.json" gets the name
  // "a/b.json." plus those digits plus ".tmp". A short or failed getrandom gives no name at all.
  std::array<std::uint8_t, 8> random{};
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    return std::nullopt;
  }
  std::filesystem::path temporary = path;
  temporary += fmt::format(".{:02x}.tmp", fmt::join(random, ""));
  return temporary;
}

std::unexpected<std::string> failure(std::string_view doing, const std::filesystem::path& path,
                                     std::string_view cause) {
  return std::unexpected(fmt::format("cannot {} {}: {}", doing, path.string(), cause));
}

std::expected<void, std::string> write_all(int fd, std::string_view content,
                                           const std::filesystem::path& path) {
  // write may take only part of the bytes, so the view drops what was written and the loop goes on
  // until nothing is left. An interrupted call is simply retried.
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return failure("write", path, std::strerror(errno));
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  // On disk before the rename, or a crash could leave an empty file in the old one's place.
  if (::fsync(fd) != 0) return failure("write", path, std::strerror(errno));
  return {};
}

}  // namespace

std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view content) {
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return failure("create", path.parent_path(), error.message());
  }
  // O_EXCL never opens what is there already, a planted symbolic link included.
  std::optional<std::filesystem::path> temporary;
  int fd = -1;
  // A name that is already taken (EEXIST) is tried again with fresh random bits, up to eight
  // times. Any other open error stops the loop at once, and its errno is what the check below
  // reports.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = temporary_beside(path);
    if (!temporary) return failure("create a temporary file for", path, std::strerror(errno));
    fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  UniqueFd file(fd);
  if (!file.valid()) return failure("create a temporary file for", path, std::strerror(errno));

  auto written = write_all(file.get(), content, path);
  // close is checked separately from the writes, because a failing close may carry the last
  // write's error.
  if (written && !file.close()) written = failure("write", path, std::strerror(errno));
  // The rename runs only when writing, syncing and closing all succeeded, so the target is never
  // swapped for a partial file.
  if (written && ::rename(temporary->c_str(), path.c_str()) != 0) {
    written = failure("replace", path, std::strerror(errno));
  }
  // After a successful rename the temporary name is gone. On every failure path the temporary
  // still exists and is removed here.
  if (!written) ::unlink(temporary->c_str());
  return written;
}

}  // namespace brelm::file
