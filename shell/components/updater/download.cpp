/*
 * Streams an HTTP answer into a new file while hashing it and holding it to a size cap.
 * download_package opens the file exclusively and gives http_get two callbacks: one that refuses
 * an oversized announced length before the body, and one that counts, hashes and writes each piece
 * in arrival order. A final status outside 200 to 299 becomes an error, and the file is closed
 * with its result checked before the digest is finished.
 */
#include "shell/components/updater/download.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "base/file/unique_fd.hpp"
#include "shell/components/updater/staging.hpp"

namespace brelm::shell::updater {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Loops because write may take fewer bytes than offered; an interrupted call is retried, and any
// other failure carries the file's path and errno.
Result<void> write_all(int fd, std::span<const std::byte> bytes,
                       const std::filesystem::path& file) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return std::unexpected(system_error(file.string(), errno));
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

std::string size_text(std::uint64_t bytes) {
  // For example, 5242880 reads "5 MiB", 5242881 reads "5242881 bytes", and 0 reads "0 MiB".
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

Result<DownloadedPackage> download_package(const HttpGet& request,
                                           const std::filesystem::path& file,
                                           std::uint64_t max_bytes) {
  // O_EXCL makes the open fail when the file already exists.
  brelm::file::UniqueFd output(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!output.valid()) return std::unexpected(system_error(file.string(), errno));
  const auto too_large = [&] {
    return fail(fmt::format("the update package is larger than {}", size_text(max_bytes)));
  };
  PackageDigest digest;
  std::uint64_t received = 0;
  const auto take_piece = [&](std::span<const std::byte> piece) -> Result<void> {
    // The count grows before the check, so a piece that crosses the cap is refused whole: with a
    // cap of 10 MiB and 9.5 MiB received, a 1 MiB piece makes 10.5 MiB and nothing of it is
    // written.
    received += piece.size();
    if (received > max_bytes) return too_large();
    digest.update(piece);
    return write_all(output.get(), piece, file);
  };
  // A server may announce no length, or a false one: the pieces are counted all the same.
  const auto check_announced = [&](std::uint64_t announced) -> Result<void> {
    if (announced > max_bytes) return too_large();
    return {};
  };
  auto answer = http_get(request, take_piece, check_announced);
  if (!answer) return std::unexpected(answer.error());
  // http_get reports a completed exchange with any status, so a refused status is turned into an
  // error here.
  if (answer->status < 200 || answer->status > 299) {
    return fail(
        fmt::format("`Download request failed with status: {}`", status_text(answer->status)));
  }
  // A failed close is reported like a failed write, and the digest is only finished after it
  // succeeds.
  if (!output.close()) return std::unexpected(system_error(file.string(), errno));
  return DownloadedPackage{.file = file, .digest = std::move(digest).finish()};
}

}  // namespace brelm::shell::updater
