#include "shell/components/updater/bundle.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "base/file/read_file.hpp"
#include "shell/components/updater/elf_header.hpp"

namespace brelm::shell::updater {

namespace {

// A marker only counts as a regular file of its own: a link could point anywhere.
bool has_marker(const std::filesystem::path& folder, std::string_view identifier) {
  struct stat status {};
  return ::lstat((folder / marker_name(identifier)).c_str(), &status) == 0 &&
         S_ISREG(status.st_mode);
}

// The marker "<identifier>.bundle" at the bundle's top is a text file: its first line is the
// identifier, and each further line names one file of the bundle (anything but a folder: regular
// files and links) by its path relative to the bundle's folder, such as "bin/brelm"; the marker
// does not name itself. The install rule and every release package write it. An update replaces the
// whole folder, so a file the marker does not name belongs to someone else (another program, or
// this program's data in a prefix it shares) and would be lost.
using ListedFiles = std::unordered_set<std::string>;

constexpr std::size_t kMaxMarkerBytes = std::size_t{16} << 20;

Result<ListedFiles> listed_files(const std::filesystem::path& folder, std::string_view identifier) {
  const std::string marker = marker_name(identifier);
  auto text = file::read_regular_file(folder / marker, kMaxMarkerBytes);
  if (!text) return fail(std::move(text).error());
  ListedFiles listed{marker};
  std::string_view rest = *text;
  bool identifier_line = true;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    if (!identifier_line && end > 0) listed.emplace(rest.substr(0, end));
    identifier_line = false;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return listed;
}

// The first entry in `top`/`relative` or below it that is not a folder and not listed, by its path
// relative to `top`. Links are never followed: a link is an entry like a file. Stops at the first
// such entry, since a shared prefix can hold a big tree.
Result<std::optional<std::string>> first_unlisted_entry(const std::filesystem::path& top,
                                                        const std::filesystem::path& relative,
                                                        const ListedFiles& listed) {
  const std::filesystem::path folder = top / relative;
  std::error_code error;
  // Stepped with an error code: a failed step of a range-for throws.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path path = relative / entry->path().filename();
    const std::filesystem::file_status status = entry->symlink_status(error);
    if (error) return fail(fmt::format("{}: {}", entry->path().string(), error.message()));
    if (std::filesystem::is_directory(status)) {
      auto found = first_unlisted_entry(top, path, listed);
      if (!found || *found) return found;
    } else if (!listed.contains(path.generic_string())) {
      return path.generic_string();
    }
  }
  if (error) return fail(fmt::format("{}: {}", folder.string(), error.message()));
  return std::nullopt;
}

}  // namespace

std::string marker_name(std::string_view identifier) {
  return fmt::format("{}.bundle", identifier);
}

Result<Bundle> installed_bundle(const std::filesystem::path& executable,
                                std::string_view identifier) {
  const std::filesystem::path bin = executable.parent_path();
  const std::filesystem::path folder = bin.parent_path();
  if (bin.filename() != "bin" || !has_marker(folder, identifier)) {
    return fail(std::string(kCannotUpdateItself));
  }
  const auto unreadable = [](const Error& error) {
    return fail(
        fmt::format("this installation cannot update itself: its folder could not be read "
                    "({})",
                    error.message));
  };
  const auto listed = listed_files(folder, identifier);
  if (!listed) return unreadable(listed.error());
  const auto foreign = first_unlisted_entry(folder, {}, *listed);
  if (!foreign) return unreadable(foreign.error());
  if (*foreign) {
    return fail(
        fmt::format("this installation cannot update itself: its folder holds what is not "
                    "the program's ({})",
                    **foreign));
  }
  return Bundle{.folder = folder,
                .identifier = std::string(identifier),
                .executable_name = executable.filename().string()};
}

Result<void> check_new_bundle(const std::filesystem::path& folder, const Bundle& installed) {
  if (!has_marker(folder, installed.identifier)) {
    return fail(fmt::format("the update package is not a bundle of {}: it has no {}",
                            installed.identifier, marker_name(installed.identifier)));
  }
  const std::string name = fmt::format("bin/{}", installed.executable_name);
  struct stat status {};
  if (::lstat((folder / name).c_str(), &status) != 0) {
    return fail(fmt::format("the update package has no program {}", name));
  }
  if (!S_ISREG(status.st_mode)) {
    return fail(fmt::format("the update package's {} is not a regular file", name));
  }
  if ((status.st_mode & S_IXUSR) == 0) {
    return fail(fmt::format("the update package's {} is not executable", name));
  }
  if (!is_program_for_this_machine(folder / name)) {
    return fail(fmt::format("the update package's {} is not a program for this machine", name));
  }
  return {};
}

}  // namespace brelm::shell::updater
