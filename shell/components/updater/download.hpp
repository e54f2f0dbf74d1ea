#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/components/updater/http_client.hpp"
#include "shell/components/updater/verify/minisign.hpp"
#include "shell/error.hpp"

namespace brelm::shell::updater {

// "1 MiB", or the exact count of bytes when it is not a whole number of MiB.
std::string size_text(std::uint64_t bytes);

// Fetches `request` into the new file `file` (never held whole in memory), computing the digest
// of its bytes as they arrive. A status outside 200 to 299 fails with "`Download request failed
// with status: 404 Not Found`"; a package above `max_bytes` is refused before its body is read
// when its length is announced, else while it arrives.
Result<DownloadedPackage> download_package(const HttpGet& request,
                                           const std::filesystem::path& file,
                                           std::uint64_t max_bytes);

}  // namespace brelm::shell::updater
