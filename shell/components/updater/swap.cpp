#include "shell/components/updater/swap.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace brelm::shell::updater {

namespace {

int exchange_paths(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0 ? 0
                                                                                         : errno;
}

int move_path(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

Error left_at(const std::filesystem::path& place) {
  return {fmt::format(
      "failed to install the update and to restore the previous app, which was left at {}",
      place.string())};
}

// The installed folder has gone aside to `aside` and the new one could not take its place.
Result<void> restore_previous(const std::filesystem::path& aside,
                              const std::filesystem::path& installed, StagingFolder& staging,
                              const FileMoves& moves, int move_error) {
  if (moves.move(aside, installed) == 0) {
    return std::unexpected(system_error(installed.string(), move_error));
  }
  const std::filesystem::path previous = previous_version_path(installed);
  if (moves.move(aside, previous) == 0) return std::unexpected(left_at(previous));
  staging.keep();
  return std::unexpected(left_at(aside));
}

}  // namespace

// Never destroyed: an install on the async runtime may be between its two moves while the process
// is running its exit-time destructors.
const FileMoves& system_file_moves() {
  static const auto* const moves = new FileMoves{.exchange = exchange_paths, .move = move_path};
  return *moves;
}

std::filesystem::path previous_version_path(const std::filesystem::path& installed) {
  const std::filesystem::path name = installed.filename();
  return installed.parent_path() /
         (name.stem().string() + " (previous version)" + name.extension().string());
}

Result<void> swap_into_place(const std::filesystem::path& new_folder,
                             const std::filesystem::path& installed, StagingFolder& staging,
                             const FileMoves& moves) {
  const int refused = moves.exchange(new_folder, installed);
  if (refused == EACCES || refused == EPERM) return fail("Failed to move the new app into place");
  if (refused != 0) {
    const std::filesystem::path aside = staging.path() / "previous";
    if (const int error = moves.move(installed, aside); error != 0) {
      return std::unexpected(system_error(installed.string(), error));
    }
    if (const int error = moves.move(new_folder, installed); error != 0) {
      return restore_previous(aside, installed, staging, moves, error);
    }
  }
  // A new modification time tells file managers and launchers that the program changed.
  (void)::utimensat(AT_FDCWD, installed.c_str(), nullptr, 0);
  return {};
}

}  // namespace brelm::shell::updater
