#pragma once

#include <filesystem>
#include <functional>

#include "shell/components/updater/staging.hpp"
#include "shell/error.hpp"

namespace brelm::shell::updater {

// The two renames a swap is made of; each answers 0 or an errno value. Tests stand in for them to
// reach the failures a real file system rarely shows.
struct FileMoves {
  std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> exchange;
  std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> move;
};

// renameat2(RENAME_EXCHANGE) and rename(2).
const FileMoves& system_file_moves();

// "<folder> (previous version)", the text going before the extension when the name has one.
std::filesystem::path previous_version_path(const std::filesystem::path& installed);

// Puts `new_folder` in the place of `installed` in one step and gives where the folder it replaced
// is now: at `new_folder`'s path. An exchange refused for lack of permission fails with "Failed to
// move the new app into place". Any other refusal falls back to two moves (the installed folder to
// `aside`, in `staging`, and the new one into its place), and the replaced folder is then at
// `aside`. A move refused for lack of permission fails with the same text, once the previous folder
// is back in its place; when another failure keeps it from going back it is left at its
// " (previous version)" path, or kept in `staging`, and the error names where.
Result<std::filesystem::path> swap_into_place(const std::filesystem::path& new_folder,
                                              const std::filesystem::path& installed,
                                              const std::filesystem::path& aside,
                                              StagingFolder& staging,
                                              const FileMoves& moves = system_file_moves());

}  // namespace brelm::shell::updater
