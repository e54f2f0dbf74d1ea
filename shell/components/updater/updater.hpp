#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/semver/version.hpp"
#include "base/url/url.hpp"
#include "shell/components/updater/bundle.hpp"
#include "shell/components/updater/http_client.hpp"
#include "shell/components/updater/release_manifest.hpp"
#include "shell/components/updater/swapped_bundle.hpp"
#include "shell/error.hpp"

namespace brelm::shell::updater {

// What the program configures: the release manifest's addresses and the minisign public key (the
// standard Base64 of the key file).
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

// The updater's own bounds and the platform keys it looks up; the defaults are the program's.
struct UpdaterOptions {
  HttpLimits limits{};  // every request's connection time and stall time
  // A check reads a manifest of at most a MiB: a minute is plenty.
  std::chrono::milliseconds check_deadline = std::chrono::minutes(1);
  // A package may be large and the line slow, so a download has no deadline; a trickle that would
  // hold the install open for days is ended all the same.
  SpeedFloor download_speed_floor{.bytes_per_second = 4 * 1024,
                                  .judged_after = std::chrono::seconds(30)};
  std::vector<std::string> platforms = target_platforms();
  std::uint64_t max_manifest_bytes = 1024 * 1024;
  std::uint64_t max_package_bytes = 512 * 1024 * 1024;
  // Four times the package bound: room for any honest compression, not for a bomb.
  std::uint64_t max_unpacked_bytes = 4ULL * 512 * 1024 * 1024;
};

// A release newer than the running program, as a check found it.
struct Update {
  std::string version;  // the announced version in normal form
  url::Url download_url;
  std::string signature;  // Base64 of the minisign signature file
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
};

class Updater {
 public:
  // Fails with "Updater does not have any endpoints set." without endpoints.
  static Result<Updater> create(UpdaterSettings settings, semver::Version current_version,
                                UpdaterOptions options = {});

  // Asks the endpoints in order until one gives a release manifest: an update when its version is
  // above the running one, none when it is not or an endpoint answers 204.
  Result<std::optional<Update>> check() const;

  // Downloads the package next to the installed bundle, verifies its signature with the configured
  // key, unpacks it, checks the bundle it holds and puts that in the installed one's place in one
  // step. Nothing is unpacked before the signature is verified; a failure before the swap leaves
  // the installed bundle untouched. The replaced bundle is kept until the result goes.
  Result<SwappedBundle> install(const Update& update, const Bundle& installed) const;

 private:
  Updater(UpdaterSettings settings, semver::Version current_version, UpdaterOptions options)
      : settings_(std::move(settings)),
        current_version_(std::move(current_version)),
        options_(std::move(options)) {}

  Result<std::optional<ReleaseManifest>> fetch_manifest(const std::string& endpoint) const;
  HttpGet check_request(std::string endpoint) const;
  HttpGet download_request(const url::Url& package) const;

  UpdaterSettings settings_;
  semver::Version current_version_;
  UpdaterOptions options_;
};

}  // namespace brelm::shell::updater
