#include "shell/components/updater/verify/mapped_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/file/unique_fd.hpp"

namespace brelm::shell::updater {
namespace {

std::unexpected<Error> system_error(std::string_view doing, const std::filesystem::path& path) {
  return fail(fmt::format("cannot {} {}: {}", doing, path.string(), std::strerror(errno)));
}

}  // namespace

Result<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  // The mapping keeps the file's pages; the descriptor is needed only to make it.
  const file::UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!descriptor.valid()) return system_error("open", path);
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) return system_error("read", path);
  if (!S_ISREG(status.st_mode)) return fail(fmt::format("{} is not a file", path.string()));
  const auto size = static_cast<std::size_t>(status.st_size);
  // mmap refuses a length of zero; an empty file maps to no bytes.
  if (size == 0) return MappedFile({});
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor.get(), 0);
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
