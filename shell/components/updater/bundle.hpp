#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// The program's bundle on Linux: a folder of its own with the program at bin/<name> and, at its
// top, the marker file "<identifier>.bundle", which the install rule and every release package put
// there with the list of the bundle's files. Only such a folder, holding nothing but those files,
// is ever replaced: a prefix that other programs share (/usr, ~/.local) holds their files too, and
// replacing it would delete them.
struct Bundle {
  std::filesystem::path folder;
  std::string identifier;
  std::string executable_name;  // the program's file name in bin/
};

inline constexpr std::string_view kCannotUpdateItself =
    "this installation cannot update itself: update it the way it was installed";

// "<identifier>.bundle"
std::string marker_name(std::string_view identifier);

// The bundle that holds the running program `executable`: the folder above its bin/, when that
// folder carries the marker of `identifier` and holds nothing that the marker does not list. Fails
// with kCannotUpdateItself when there is no marker, and with a text naming the first file that is
// not the program's otherwise.
Result<Bundle> installed_bundle(const std::filesystem::path& executable,
                                std::string_view identifier);

// Checks an unpacked bundle before it may take `installed`'s place: it carries the same marker, and
// bin/<the program's name> is a regular file with its execute bit set and an ELF header for this
// machine. The error names what is missing.
Result<void> check_new_bundle(const std::filesystem::path& folder, const Bundle& installed);

}  // namespace brelm::shell::updater
