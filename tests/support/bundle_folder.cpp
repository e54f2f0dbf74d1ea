#include "tests/support/bundle_folder.hpp"

#include <elf.h>
#include <gtest/gtest.h>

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
  std::string program(sizeof(Elf64_Ehdr), '\0');
  self.read(program.data(), static_cast<std::streamsize>(program.size()));
  EXPECT_TRUE(self.good()) << "could not read this program's ELF header";
  return program.append(text);
}

void write_bundle_marker(const std::filesystem::path& folder, std::string_view identifier) {
  write(folder / (std::string(identifier) + ".bundle"), std::string(identifier) + "\n");
}

void write_bundle(const std::filesystem::path& folder, std::string_view identifier,
                  std::string_view executable, std::string_view program) {
  const std::filesystem::path file = folder / "bin" / executable;
  write(file, program);
  std::filesystem::permissions(file, std::filesystem::perms(0755));
  write_bundle_marker(folder, identifier);
}

}  // namespace brelm::testing
