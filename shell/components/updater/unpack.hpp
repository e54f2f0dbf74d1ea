#pragma once

#include <filesystem>

#include "shell/error.hpp"

namespace brelm::shell::updater {

// Unpacks the gzip-compressed tar archive `archive` into the empty folder `into` and gives the one
// folder it holds: the new installed folder. Refuses, before anything of that entry is written,
// absolute paths, paths that climb out with "..", links and hard links that lead out of `into`,
// and device files and other special files; the error names the entry.
Result<std::filesystem::path> unpack_package(const std::filesystem::path& archive,
                                             const std::filesystem::path& into);

}  // namespace brelm::shell::updater
