/*
 * Builds bundle folders on disk for tests. write_bundle puts a program file under bin with mode
 * 0755, then write_bundle_marker lists, through files_below, everything the folder holds at that
 * moment. The marker is written after the other files because it records only what is present when
 * it is written.
 */
#include "tests/support/bundle_folder.hpp"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace brelm::testing {

namespace {

void write(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "could not write " << file;
}

}  // namespace

std::string program_for_this_machine(std::string_view text) {
  std::ifstream self("/proc/self/exe", std::ios::binary);
  // Only the first sizeof(Elf64_Ehdr) bytes are read, so the result starts with this executable's
  // header alone, and the appended text is what tells one such program from another.
  std::string program(sizeof(Elf64_Ehdr), '\0');
  self.read(program.data(), static_cast<std::streamsize>(program.size()));
  EXPECT_TRUE(self.good()) << "could not read this program's ELF header";
  return program.append(text);
}

std::vector<std::string> files_below(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // A symlink to a folder is kept as an entry, and the iterator does not descend into it by
    // default.
    if (!entry.is_directory() || entry.is_symlink()) {
      files.push_back(entry.path().lexically_relative(folder).generic_string());
    }
  }
  std::ranges::sort(files);
  return files;
}

void write_bundle_marker(const std::filesystem::path& folder, std::string_view identifier) {
  const std::string name = std::string(identifier) + ".bundle";
  std::filesystem::create_directories(folder);
  std::string marker = std::string(identifier) + "\n";
  // The marker's own name is skipped, so writing the marker again does not list the earlier one.
  for (const auto& file : files_below(folder)) {
    if (file != name) marker += file + "\n";
  }
  write(folder / name, marker);
}

void write_bundle(const std::filesystem::path& folder, std::string_view identifier,
                  std::string_view executable, std::string_view program) {
  const std::filesystem::path file = folder / "bin" / executable;
  write(file, program);
  std::filesystem::permissions(file, std::filesystem::perms(0755));
  write_bundle_marker(folder, identifier);
}

}  // namespace brelm::testing
