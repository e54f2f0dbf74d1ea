/*
 * Puts a new folder in the installed folder's place. swap_into_place first tries one atomic
 * exchange of the two paths. If that is refused for any reason other than permission, it moves the
 * installed folder aside and then moves the new one in, undoing the first move when the second
 * fails. The renames go through a FileMoves, so tests can drive each path; every step answers 0 or
 * an errno value.
 */
#include "shell/components/updater/swap.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace brelm::shell::updater {

namespace {

int exchange_paths(const std::filesystem::path& from, const std::filesystem::path& to) {
  // RENAME_EXCHANGE swaps two existing paths atomically; both paths must exist.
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

bool refused_for_lack_of_permission(int error) {
  return error == EACCES || error == EPERM;
}

Error move_refused(const std::filesystem::path& installed, int error) {
  // Permission failures get a fixed message; other failures name the path and the strerror text.
  if (refused_for_lack_of_permission(error)) return {"Failed to move the new app into place"};
  return system_error(installed.string(), error);
}

// The installed folder has gone aside to `aside` and the new one could not take its place.
Error restore_previous(const std::filesystem::path& aside, const std::filesystem::path& installed,
                       StagingFolder& staging, const FileMoves& moves, int move_error) {
  // Tries to put the previous folder back, in which case the error reports the original failure.
  // Next it tries the " (previous version)" path beside it. Only when both fail does it stay in
  // staging, where keep() stops the staging destructor from deleting it.
  if (moves.move(aside, installed) == 0) return move_refused(installed, move_error);
  const std::filesystem::path previous = previous_version_path(installed);
  if (moves.move(aside, previous) == 0) return left_at(previous);
  staging.keep();
  return left_at(aside);
}

}  // namespace

// Never destroyed: an install on the async runtime may be between its two moves while the process
// is running its exit-time destructors.
const FileMoves& system_file_moves() {
  // Allocated on the heap and never deleted, so it outlives static destruction.
  static const auto* const moves = new FileMoves{.exchange = exchange_paths, .move = move_path};
  return *moves;
}

std::filesystem::path previous_version_path(const std::filesystem::path& installed) {
  const std::filesystem::path name = installed.filename();
  // "/opt/App.AppImage" becomes "/opt/App (previous version).AppImage"; "/opt/app" becomes
  // "/opt/app (previous version)".
  return installed.parent_path() /
         (name.stem().string() + " (previous version)" + name.extension().string());
}

Result<std::filesystem::path> swap_into_place(const std::filesystem::path& new_folder,
                                              const std::filesystem::path& installed,
                                              const std::filesystem::path& aside,
                                              StagingFolder& staging, const FileMoves& moves) {
  // After an exchange, the replaced folder sits at new_folder's path.
  std::filesystem::path replaced = new_folder;
  const int refused = moves.exchange(new_folder, installed);
  if (refused_for_lack_of_permission(refused)) {
    return std::unexpected(move_refused(installed, refused));
  }
  if (refused != 0) {
    if (const int error = moves.move(installed, aside); error != 0) {
      return std::unexpected(move_refused(installed, error));
    }
    if (const int error = moves.move(new_folder, installed); error != 0) {
      return std::unexpected(restore_previous(aside, installed, staging, moves, error));
    }
    // With the fallback, the replaced folder is at `aside` instead.
    replaced = aside;
  }
  // A new modification time tells file managers and launchers that the program changed.
  (void)::utimensat(AT_FDCWD, installed.c_str(), nullptr, 0);
  return replaced;
}

}  // namespace brelm::shell::updater
