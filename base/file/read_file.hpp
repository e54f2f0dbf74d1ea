#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace brelm::file {

// The whole content of a small file the program keeps for itself. Anything but a regular file (a
// FIFO, a device, a folder, also when a symbolic link points there) is refused without blocking,
// and so is a file of more than `max_bytes`. A failure is one line naming the file and the cause.
std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path,
                                                          std::size_t max_bytes);

}  // namespace brelm::file
