/*
 * Manages the private folders where updates are staged. staging_area picks a place on the
 * installed folder's file system. StagingFolder::create makes a uniquely named folder, takes an
 * exclusive flock on it and writes the bundle's folder path into its "bundle" file; the object
 * removes the folder when destroyed unless keep() dropped that file. remove_stale_staging_folders
 * finds folders with the same name prefix whose "bundle" file names the same bundle, waits for
 * each lock and removes them. The flock and the "bundle" file are how separate runs tell a folder
 * in use from one left behind.
 */
#include "shell/components/updater/staging.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file/read_file.hpp"

namespace brelm::shell::updater {

namespace {

constexpr std::string_view kBundleFile = "bundle";

std::optional<dev_t> device_of(const std::filesystem::path& path) {
  struct stat status {};
  // Gives nullopt when stat fails, leaving errno set for the caller to report.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_dev;
}

std::string name_prefix(std::string_view identifier) {
  return fmt::format("{}-update-", identifier);
}

file::UniqueFd open_folder(const std::filesystem::path& folder) {
  // O_NOFOLLOW makes the open fail when the folder's own name is a symlink, so no lock is taken
  // through a link.
  return file::UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool belongs_to(const std::filesystem::path& staging, const Bundle& bundle) {
  const auto named = file::read_regular_file(staging / kBundleFile, 64 * 1024);
  // A folder whose "bundle" file cannot be read, or that names another folder, does not count as
  // this bundle's.
  return named && *named == bundle.folder.string();
}

// The file that names the bundle goes last: a removal cut short (the program ends meanwhile, the
// power goes) leaves a folder that still names its bundle, so that a later start finishes it.
void remove_staging_folder(const std::filesystem::path& staging) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  // An iteration error ends the listing without throwing; the entries found before it are still
  // removed.
  for (std::filesystem::directory_iterator entry(staging, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename() != kBundleFile) entries.push_back(entry->path());
  }
  // Failures are ignored so that the removal goes as far as it can.
  for (const auto& entry : entries) std::filesystem::remove_all(entry, error);
  std::filesystem::remove(staging / kBundleFile, error);
  std::filesystem::remove(staging, error);
}

void remove_once_free(const std::filesystem::path& staging, const Bundle& bundle) {
  const file::UniqueFd folder = open_folder(staging);
  if (!folder.valid()) return;
  // Blocks until the holder, a live StagingFolder or another remover, releases its lock. An
  // interrupted wait is retried; any other failure leaves the folder in place.
  while (::flock(folder.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  // Its install may have kept it meanwhile, as the only copy of a previous version.
  if (!belongs_to(staging, bundle)) return;
  remove_staging_folder(staging);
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
  // The temporary folder is preferred. The holder is tried only when the temporary folder is on
  // another device: for example, /tmp on its own mount with the app in /opt/app leads to /opt.
  if (!error && device_of(temporary) == device) return temporary;
  const std::filesystem::path holder = installed_folder.parent_path();
  if (device_of(holder) == device) return holder;
  return fail("temp directory is not on the same mount point as the app");
}

Result<StagingFolder> StagingFolder::create(const std::filesystem::path& area,
                                            const Bundle& bundle) {
  std::string pattern = (area / (name_prefix(bundle.identifier) + "XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(system_error(pattern, errno));
  // Locked before it names its bundle: a start that finds the name finds the lock too.
  StagingFolder staging(std::filesystem::path(pattern), open_folder(pattern));
  // From here on, any failing return destroys `staging`, whose destructor removes the new folder.
  // LOCK_NB makes a contested lock fail at once instead of waiting.
  if (!staging.lock_.valid() || ::flock(staging.lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    return std::unexpected(system_error(pattern, errno));
  }
  const std::filesystem::path named = staging.path_ / kBundleFile;
  const file::UniqueFd file(
      ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  const std::string text = bundle.folder.string();
  if (!file.valid() ||
      ::write(file.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    return std::unexpected(system_error(named.string(), errno));
  }
  return staging;
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), lock_(std::move(other.lock_)) {}

StagingFolder::~StagingFolder() {
  // The path is empty after a move or after keep().
  if (!path_.empty()) remove_staging_folder(path_);
}

void StagingFolder::keep() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Without the "bundle" file, belongs_to fails, so no later run removes the folder. The lock
  // stays held until this object is destroyed.
  std::filesystem::remove(path_ / kBundleFile, ignored);
  path_.clear();
}

void remove_stale_staging_folders(const std::filesystem::path& area, const Bundle& bundle) {
  const std::string prefix = name_prefix(bundle.identifier);
  std::error_code error;
  // Stepped with an error code: a failed step of a range-for throws.
  for (std::filesystem::directory_iterator entry(area, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path staging = entry->path();
    std::error_code ignored;
    // Symlinks with the prefix are skipped, so removal never follows one elsewhere. Ownership is
    // checked again under the lock in remove_once_free.
    if (staging.filename().string().starts_with(prefix) && !entry->is_symlink(ignored) &&
        entry->is_directory(ignored) && belongs_to(staging, bundle)) {
      remove_once_free(staging, bundle);
    }
  }
}

}  // namespace brelm::shell::updater
