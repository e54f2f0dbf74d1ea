#include "shell/components/updater/bundle.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include "shell/components/updater/elf_header.hpp"

namespace brelm::shell::updater {

namespace {

// A marker only counts as a regular file of its own: a link could point anywhere.
bool has_marker(const std::filesystem::path& folder, std::string_view identifier) {
  struct stat status {};
  return ::lstat((folder / marker_name(identifier)).c_str(), &status) == 0 &&
         S_ISREG(status.st_mode);
}

}  // namespace

std::string marker_name(std::string_view identifier) {
  return fmt::format("{}.bundle", identifier);
}

Result<Bundle> installed_bundle(const std::filesystem::path& executable,
                                std::string_view identifier) {
  const std::filesystem::path bin = executable.parent_path();
  if (bin.filename() != "bin" || !has_marker(bin.parent_path(), identifier)) {
    return fail(std::string(kCannotUpdateItself));
  }
  return Bundle{.folder = bin.parent_path(),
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
