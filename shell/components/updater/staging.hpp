#pragma once

#include <filesystem>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// Where an update is downloaded and unpacked: the system's temporary folder when it lies on the
// installed folder's file system, else the folder that holds the installed folder, so that the
// new folder can take the installed one's place in one rename. Fails with "temp directory is not
// on the same mount point as the app" when neither does.
Result<std::filesystem::path> staging_area(const std::filesystem::path& installed_folder);

// A fresh private folder for one install, removed with everything in it when the object goes,
// unless keep() was called (it then holds the only copy of the previous version).
class StagingFolder {
 public:
  static Result<StagingFolder> create(const std::filesystem::path& area);
  StagingFolder(StagingFolder&& other) noexcept;
  StagingFolder& operator=(StagingFolder&&) = delete;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  const std::filesystem::path& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  explicit StagingFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// The system's message for the last failed call, as "<what>: <strerror>".
Error system_error(std::string_view what, int error_number);

}  // namespace brelm::shell::updater
