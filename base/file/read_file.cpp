#include "base/file/read_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file/unique_fd.hpp"

namespace brelm::file {

std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path,
                                                          std::size_t max_bytes) {
  const auto failure = [&path](std::string_view cause) {
    return std::unexpected(fmt::format("cannot read {}: {}", path.string(), cause));
  };
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) return failure(std::strerror(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return failure(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return failure("not a regular file");

  // One byte more than allowed tells a file that is too large from one that is just large enough,
  // also when it grows while it is read.
  std::string content(max_bytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t count = ::read(file.get(), content.data() + filled, content.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return failure(std::strerror(errno));
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (filled > max_bytes) return failure(fmt::format("larger than {} bytes", max_bytes));
  content.resize(filled);
  return content;
}

}  // namespace brelm::file
