/*
 * Finds a release newer than the running version and installs its signed package in place of the
 * installed bundle. check asks the endpoints in order through fetch_manifest, which reads a capped
 * body, treats 204 as no release and parses the JSON into a manifest. install stages a folder
 * beside the installed bundle, downloads into it, verifies the signature, unpacks into a
 * subfolder, checks the new bundle and swaps it in, stopping at the first failing step.
 */
#include "shell/components/updater/updater.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "base/json/parse.hpp"
#include "shell/components/updater/download.hpp"
#include "shell/components/updater/staging.hpp"
#include "shell/components/updater/swap.hpp"
#include "shell/components/updater/unpack.hpp"
#include "shell/components/updater/verify/minisign.hpp"

namespace brelm::shell::updater {

namespace {

constexpr std::string_view kUserAgent = "brelm-updater/" BRELM_UPDATER_VERSION;

// The size is checked before each append, so the body never exceeds max_bytes: with a 1 MiB bound
// and 1 MiB − 10 bytes already read, a 20-byte piece fails.
Result<std::string> read_body(const HttpGet& request, std::uint64_t max_bytes, long& status) {
  std::string body;
  auto answer = http_get(request, [&](std::span<const std::byte> piece) -> Result<void> {
    if (body.size() + piece.size() > max_bytes) {
      return fail(fmt::format("the release manifest is larger than {}", size_text(max_bytes)));
    }
    body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return {};
  });
  if (!answer) return std::unexpected(answer.error());
  // status is written only when the request succeeds; on failure the caller's value is left as it
  // was.
  status = answer->status;
  return body;
}

}  // namespace

Result<Updater> Updater::create(UpdaterSettings settings, semver::Version current_version,
                                UpdaterOptions options) {
  if (settings.endpoints.empty()) return fail("Updater does not have any endpoints set.");
  return Updater(std::move(settings), std::move(current_version), std::move(options));
}

HttpGet Updater::check_request(std::string endpoint) const {
  HttpGet check{.url = std::move(endpoint),
                .accept = "application/json",
                .user_agent = std::string(kUserAgent),
                .limits = options_.limits};
  // Only the check gets a deadline; a download is bounded by the speed floor instead.
  check.limits.deadline = options_.check_deadline;
  return check;
}

HttpGet Updater::download_request(const url::Url& package) const {
  HttpGet download{.url = package.href(),
                   .accept = "application/octet-stream",
                   .user_agent = std::string(kUserAgent),
                   .limits = options_.limits};
  download.limits.speed_floor = options_.download_speed_floor;
  return download;
}

Result<std::optional<ReleaseManifest>> Updater::fetch_manifest(const std::string& endpoint) const {
  long status = 0;
  auto body = read_body(check_request(endpoint), options_.max_manifest_bytes, status);
  if (!body) return std::unexpected(body.error());
  // 204 is tested before the 2xx range, so a "no release" answer returns nothing without its body
  // being parsed.
  if (status == 204) return std::nullopt;
  if (status < 200 || status > 299)
    return fail("Could not fetch a valid release JSON from the remote");
  auto document = json::parse(*body);
  if (!document) {
    return fail(
        fmt::format("error decoding response body for url ({}): {}", endpoint, document.error()));
  }
  auto manifest = read_release_manifest(*document);
  if (!manifest) return std::unexpected(manifest.error());
  return *std::move(manifest);
}

Result<std::optional<Update>> Updater::check() const {
  // Only the latest endpoint's error is kept. create refuses an empty endpoint list, so reaching
  // the final return means every endpoint failed and this holds a real error.
  Error last_failure;
  for (const std::string& endpoint : settings_.endpoints) {
    auto manifest = fetch_manifest(endpoint);
    if (!manifest) {
      last_failure = std::move(manifest.error());
      continue;
    }
    // Any manifest ends the search, even one that is not newer, so later endpoints are not asked;
    // an equal version counts as no update.
    if (!*manifest || (*manifest)->version <= current_version_) return std::nullopt;
    auto download = choose_download(**manifest, options_.platforms);
    // Having no download for these platforms fails the check rather than moving on to the next
    // endpoint.
    if (!download) return std::unexpected(download.error());
    return Update{.version = semver::to_string((*manifest)->version),
                  .download_url = std::move(download->url),
                  .signature = std::move(download->signature),
                  .notes = (*manifest)->notes,
                  .pub_date = (*manifest)->pub_date};
  }
  return std::unexpected(std::move(last_failure));
}

Result<SwappedBundle> Updater::install(const Update& update, const Bundle& installed) const {
  auto area = staging_area(installed.folder);
  if (!area) return std::unexpected(area.error());
  auto staging = StagingFolder::create(*area, installed);
  if (!staging) return std::unexpected(staging.error());

  auto package = download_package(download_request(update.download_url),
                                  staging->path() / "package.tar.gz", options_.max_package_bytes);
  if (!package) return std::unexpected(package.error());
  // Verification comes before the unpack folder is even created, so unsigned bytes are never
  // unpacked.
  if (auto verified = verify_package(settings_.pubkey, update.signature, update.version, *package);
      !verified) {
    return std::unexpected(verified.error());
  }

  const std::filesystem::path unpacked = staging->path() / "unpacked";
  // The unpack folder is owner-only (0700); only the unpacked bundle is opened to 0755 below, just
  // before it is checked and swapped in.
  if (::mkdir(unpacked.c_str(), 0700) != 0) {
    return std::unexpected(system_error(unpacked.string(), errno));
  }
  auto new_folder = unpack_package(package->file, unpacked, options_.max_unpacked_bytes);
  if (!new_folder) return std::unexpected(new_folder.error());
  if (::chmod(new_folder->c_str(), 0755) != 0) {
    return std::unexpected(system_error(new_folder->string(), errno));
  }
  if (auto checked = check_new_bundle(*new_folder, installed); !checked) {
    return std::unexpected(checked.error());
  }
  // The replaced bundle is moved into the staging folder, which the returned SwappedBundle then
  // owns.
  auto previous =
      swap_into_place(*new_folder, installed.folder, staging->path() / "previous", *staging);
  if (!previous) return std::unexpected(previous.error());
  return SwappedBundle(*std::move(staging), installed.folder, *std::move(previous));
}

}  // namespace brelm::shell::updater
