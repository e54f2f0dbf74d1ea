#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brelm::testing {

// One entry of a test archive, written as given: paths may be absolute or climb with "..".
struct TarEntry {
  enum class Kind { File, Folder, Symlink, HardLink, CharacterDevice };
  Kind kind = Kind::File;
  std::string path;
  std::string content;  // a file's bytes
  std::string target;   // a link's target
  unsigned mode = 0644;

  static TarEntry file(std::string path, std::string content, unsigned mode = 0644);
  static TarEntry folder(std::string path, unsigned mode = 0755);
  static TarEntry symlink(std::string path, std::string target);
  static TarEntry hard_link(std::string path, std::string target);
  static TarEntry device(std::string path);
};

// Writes a gzip-compressed tar archive with libarchive.
void write_tar_gz(const std::filesystem::path& archive, const std::vector<TarEntry>& entries);

// Packs the folder `folder` as the archive's one top-level folder, named `name`, the form an update
// package takes. Fast compression: tests pack whole programs.
void pack_folder(const std::filesystem::path& archive, const std::filesystem::path& folder,
                 const std::string& name);

}  // namespace brelm::testing
