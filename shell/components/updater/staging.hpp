#pragma once

#include <filesystem>

#include "base/file/unique_fd.hpp"
#include "shell/components/updater/bundle.hpp"
#include "shell/error.hpp"

namespace brelm::shell::updater {

// Where an update is downloaded and unpacked: the system's temporary folder when it lies on the
// installed folder's file system, else the folder that holds the installed folder, so that the
// new folder can take the installed one's place in one rename. Fails with "temp directory is not
// on the same mount point as the app" when neither does.
Result<std::filesystem::path> staging_area(const std::filesystem::path& installed_folder);

// A fresh private folder for one install of a bundle, "<identifier>-update-XXXXXX", whose file
// "bundle" names the bundle's folder. The object holds a lock on it, so that another start of the
// program never takes it for a stale one while it is in use. It is removed with everything in it
// when the object goes, unless keep() was called (it then holds the only copy of the previous
// version, and no later start removes it).
class StagingFolder {
 public:
  static Result<StagingFolder> create(const std::filesystem::path& area, const Bundle& bundle);
  StagingFolder(StagingFolder&& other) noexcept;
  StagingFolder& operator=(StagingFolder&&) = delete;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  const std::filesystem::path& path() const { return path_; }
  void keep();

 private:
  StagingFolder(std::filesystem::path path, file::UniqueFd lock)
      : path_(std::move(path)), lock_(std::move(lock)) {}
  std::filesystem::path path_;
  file::UniqueFd lock_;
};

// Removes the staging folders of `bundle` in `area` that earlier installs left behind: one that
// was interrupted (a quit, a crash, a power loss), and the one a finished install leaves with the
// previous version in it. A folder still in use (its install runs, or the program it replaced has
// not ended yet) is waited for and removed once it is free; call this off the main thread.
void remove_stale_staging_folders(const std::filesystem::path& area, const Bundle& bundle);

// The system's message for the last failed call, as "<what>: <strerror>".
Error system_error(std::string_view what, int error_number);

}  // namespace brelm::shell::updater
