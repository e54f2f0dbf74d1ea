#pragma once

#include <cstdint>
#include <filesystem>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// Unpacks the gzip-compressed tar archive `archive` into the empty folder `into` and gives the one
// folder it holds: the new installed folder. Every entry is checked before anything of it is
// written: its path and links against what is unpacked before it (see UnpackedTree), device files
// and other special files refused, and the sizes declared so far against `max_unpacked_bytes`.
// What is unpacked carries no set-user-ID or set-group-ID bit and no write permission for group
// or others, and every folder is open to its owner. The error names the entry.
Result<std::filesystem::path> unpack_package(const std::filesystem::path& archive,
                                             const std::filesystem::path& into,
                                             std::uint64_t max_unpacked_bytes);

}  // namespace brelm::shell::updater
