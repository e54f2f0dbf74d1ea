#include "shell/components/updater/verify/mapped_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace brelm::shell::updater {
namespace {

class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::unexpected<Error> system_error(std::string_view doing, const std::filesystem::path& path) {
  return fail(fmt::format("cannot {} {}: {}", doing, path.string(), std::strerror(errno)));
}

}  // namespace

Result<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  // The mapping keeps the file's pages; the descriptor is needed only to make it.
  const OpenFile file(path);
  if (file.fd() < 0) return system_error("open", path);
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) return system_error("read", path);
  if (!S_ISREG(status.st_mode)) return fail(fmt::format("{} is not a file", path.string()));
  const auto size = static_cast<std::size_t>(status.st_size);
  // mmap refuses a length of zero; an empty file maps to no bytes.
  if (size == 0) return MappedFile({});
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd(), 0);
  if (data == MAP_FAILED) return system_error("map", path);
  // A signature check reads the bytes once, front to back.
  ::madvise(data, size, MADV_SEQUENTIAL);
  return MappedFile({static_cast<const unsigned char*>(data), size});
}

MappedFile::MappedFile(MappedFile&& other) noexcept : bytes_(std::exchange(other.bytes_, {})) {}

MappedFile::~MappedFile() {
  if (!bytes_.empty()) ::munmap(const_cast<unsigned char*>(bytes_.data()), bytes_.size());
}

}  // namespace brelm::shell::updater
