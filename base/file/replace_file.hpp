#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace brelm::file {

// Makes `content` the whole content of `path`, creating its folder when it is missing. The bytes go
// to a new temporary file beside `path` (created exclusively, under a name nobody can guess), reach
// the disk, and then the temporary is renamed over `path`. So a failure at any step leaves the old
// file whole, and a symbolic link at `path` is replaced, never written through. A failure is one
// line naming the file and the cause.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view content);

}  // namespace brelm::file
