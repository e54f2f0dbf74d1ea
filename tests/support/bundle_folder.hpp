#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brelm::testing {

// The ELF header of a program for this machine (this test program's own) followed by `text`: a
// file that passes the updater's check of a new bundle's program, told apart from others by `text`.
// It cannot run.
std::string program_for_this_machine(std::string_view text);

// Every entry in `folder` or below it that is not a folder (links are not followed), by its path
// relative to `folder`, sorted.
std::vector<std::string> files_below(const std::filesystem::path& folder);

// Writes the bundle marker "<identifier>.bundle" at the top of `folder`, listing every file now in
// the folder or below it (anything but a folder), as the install rule and a release package do.
void write_bundle_marker(const std::filesystem::path& folder, std::string_view identifier);

// Lays out a bundle of the program: `program` at <folder>/bin/<executable> (mode 0755) and the
// marker of `identifier`, which lists what the folder then holds.
void write_bundle(const std::filesystem::path& folder, std::string_view identifier,
                  std::string_view executable, std::string_view program);

}  // namespace brelm::testing
