#include "shell/components/updater/staging.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace brelm::shell::updater {

namespace {

std::optional<dev_t> device_of(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_dev;
}

}  // namespace

Error system_error(std::string_view what, int error_number) {
  return {fmt::format("{}: {}", what, std::strerror(error_number))};
}

Result<std::filesystem::path> staging_area(const std::filesystem::path& installed_folder) {
  const auto device = device_of(installed_folder);
  if (!device) return std::unexpected(system_error(installed_folder.string(), errno));
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (!error && device_of(temporary) == device) return temporary;
  const std::filesystem::path holder = installed_folder.parent_path();
  if (device_of(holder) == device) return holder;
  return fail("temp directory is not on the same mount point as the app");
}

Result<StagingFolder> StagingFolder::create(const std::filesystem::path& area) {
  std::string pattern = (area / "brelm-update-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(system_error(pattern, errno));
  return StagingFolder(std::filesystem::path(pattern));
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

StagingFolder::~StagingFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace brelm::shell::updater
