#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// A whole file mapped read-only, so that a large package can be handed to a one-shot check
// without being read into memory; the pages come and go with the page cache.
class MappedFile {
 public:
  static Result<MappedFile> open(const std::filesystem::path& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile();

  std::span<const unsigned char> bytes() const { return bytes_; }

 private:
  explicit MappedFile(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::span<const unsigned char> bytes_;  // empty and unmapped for an empty file
};

}  // namespace brelm::shell::updater
