#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/semver/version.hpp"
#include "base/url/url.hpp"
#include "shell/error.hpp"

namespace brelm::shell::updater {

// Where one platform's package is and the Base64 text of its minisign signature file.
struct PlatformEntry {
  url::Url url;
  std::string signature;
};

// The release manifest ("latest.json") that the release endpoint serves.
struct ReleaseManifest {
  semver::Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // RFC 3339
  // Platform key → entry; without it the top-level `url` and `signature` serve every platform.
  std::optional<std::map<std::string, PlatformEntry>> platforms;
  std::optional<url::Url> url;
  std::optional<std::string> signature;
};

// Reads a parsed manifest. Members with other names are ignored. Every platform entry must be well
// formed, also those of other platforms. Failures carry the JSON reader's, the version parser's or
// the manifest's own texts ("invalid value for `pub_date`: ...", "the `url` field was not set on
// the updater response", ...).
Result<ReleaseManifest> read_release_manifest(const nlohmann::json& manifest);

// The platform keys a build looks up, in order: "<os>-<arch>-app", then "<os>-<arch>".
std::vector<std::string> fallback_platforms(std::string_view os, std::string_view arch);
// Those of the build target of this program ("linux-x86_64-app", "linux-x86_64" on Linux x86-64).
const std::vector<std::string>& target_platforms();

// The download of the first of `keys` that the manifest names, or the top-level one when it has no
// `platforms`; fails with "None of the fallback platforms `[...]` were found in the response
// `platforms` object".
Result<PlatformEntry> choose_download(const ReleaseManifest& manifest,
                                      const std::vector<std::string>& keys);

}  // namespace brelm::shell::updater
