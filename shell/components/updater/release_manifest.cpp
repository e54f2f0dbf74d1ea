/*
 * Turns a parsed JSON release manifest into a ReleaseManifest and picks the download for this
 * build's platform. read_release_manifest reads the fields in a fixed order through small readers
 * that return a value or an error text, and it stops at the first failure. It then checks
 * pub_date's format and requires a top-level url and signature when there is no platforms map.
 * choose_download relies on that rule, and otherwise tries the given keys in order, as
 * target_platforms lists them.
 */
#include "shell/components/updater/release_manifest.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <ranges>
#include <utility>

#include "base/json/errors.hpp"
#include "base/json/readers.hpp"
#include "shell/components/updater/rfc3339.hpp"

namespace brelm::shell::updater {

namespace {

// Errors are plain texts here; read_release_manifest turns them into a Result through fail.
template <class T>
using Read = std::expected<T, std::string>;

Read<semver::Version> read_version(const nlohmann::json& manifest) {
  const nlohmann::json* value = json::member(manifest, "version");
  // "name" is read only when "version" is absent, so a "version" that is not a string fails even
  // if "name" would parse.
  if (value == nullptr) value = json::member(manifest, "name");
  if (value == nullptr) return std::unexpected(json::missing_field("version"));
  auto text = json::read_string(*value);
  if (!text) return std::unexpected(text.error());
  std::string_view version = *text;
  while (version.starts_with('v')) version.remove_prefix(1);
  auto parsed = semver::parse(version);
  if (!parsed) return std::unexpected(parsed.error().message());
  return *std::move(parsed);
}

Read<url::Url> read_address(const nlohmann::json& value) {
  auto text = json::read_string(value);
  if (!text) return std::unexpected(text.error());
  auto parsed = url::Url::parse(*text);
  if (!parsed) return std::unexpected(std::string(parsed.error().message()));
  return *std::move(parsed);
}

Read<std::optional<url::Url>> read_optional_address(const nlohmann::json* value) {
  // An explicit null reads the same as a missing member.
  if (value == nullptr || value->is_null()) return std::nullopt;
  return read_address(*value);
}

Read<PlatformEntry> read_platform_entry(const nlohmann::json& entry) {
  // Both members are looked up before either is read, so a missing signature is reported ahead of
  // a malformed url.
  if (!entry.is_object()) return std::unexpected(json::invalid_type(entry, "struct PlatformEntry"));
  const nlohmann::json* url = json::member(entry, "url");
  if (url == nullptr) return std::unexpected(json::missing_field("url"));
  const nlohmann::json* signature = json::member(entry, "signature");
  if (signature == nullptr) return std::unexpected(json::missing_field("signature"));
  auto address = read_address(*url);
  if (!address) return std::unexpected(address.error());
  auto signature_text = json::read_string(*signature);
  if (!signature_text) return std::unexpected(signature_text.error());
  return PlatformEntry{.url = *std::move(address), .signature = *std::move(signature_text)};
}

Read<std::optional<std::map<std::string, PlatformEntry>>> read_platforms(
    const nlohmann::json* value) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_object()) return std::unexpected(json::invalid_type(*value, "a map"));
  std::map<std::string, PlatformEntry> platforms;
  // One malformed entry fails the whole manifest, even when it is for another platform.
  for (const auto& [key, entry] : value->items()) {
    auto read = read_platform_entry(entry);
    if (!read) return std::unexpected(read.error());
    platforms.emplace(key, *std::move(read));
  }
  return platforms;
}

std::string_view target_os() {
#if defined(__APPLE__)
  return "darwin";
#elif defined(__linux__)
  return "linux";
#elif defined(_WIN32)
  return "windows";
#else
#error "unknown target operating system"
#endif
}

// Together with target_os this forms the keys, for example "linux-x86_64" on 64-bit x86 Linux.
std::string_view target_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#else
#error "unknown target architecture"
#endif
}

}  // namespace

Result<ReleaseManifest> read_release_manifest(const nlohmann::json& manifest) {
  if (!manifest.is_object()) return fail(json::invalid_type(manifest, "struct ReleaseManifest"));
  ReleaseManifest read;
  auto version = read_version(manifest);
  if (!version) return fail(version.error());
  read.version = *std::move(version);
  auto notes = json::read_optional_string(json::member(manifest, "notes"));
  if (!notes) return fail(notes.error());
  read.notes = *std::move(notes);
  auto pub_date = json::read_optional_string(json::member(manifest, "pub_date"));
  if (!pub_date) return fail(pub_date.error());
  read.pub_date = *std::move(pub_date);
  auto platforms = read_platforms(json::member(manifest, "platforms"));
  if (!platforms) return fail(platforms.error());
  read.platforms = *std::move(platforms);
  auto url = read_optional_address(json::member(manifest, "url"));
  if (!url) return fail(url.error());
  read.url = *std::move(url);
  auto signature = json::read_optional_string(json::member(manifest, "signature"));
  if (!signature) return fail(signature.error());
  read.signature = *std::move(signature);

  // The date is checked only after every field has been read, so a type error in a later field is
  // reported first.
  if (read.pub_date) {
    if (auto valid = check_rfc3339(*read.pub_date); !valid) {
      return fail(fmt::format("invalid value for `pub_date`: {}", valid.error()));
    }
  }
  // With a platforms map, the top-level url and signature stay optional; without one, both are
  // required, and url is reported first.
  if (!read.platforms) {
    if (!read.url) return fail("the `url` field was not set on the updater response");
    if (!read.signature) return fail("the `signature` field was not set on the updater response");
  }
  return read;
}

std::vector<std::string> fallback_platforms(std::string_view os, std::string_view arch) {
  // For example, ("linux", "aarch64") gives {"linux-aarch64-app", "linux-aarch64"}, and this order
  // is the preference choose_download follows.
  return {fmt::format("{}-{}-app", os, arch), fmt::format("{}-{}", os, arch)};
}

// Never destroyed, like everything a check on the async runtime reads: the check may still run
// while the process is running its exit-time destructors.
const std::vector<std::string>& target_platforms() {
  static const auto* const keys =
      new std::vector<std::string>(fallback_platforms(target_os(), target_arch()));
  return *keys;
}

Result<PlatformEntry> choose_download(const ReleaseManifest& manifest,
                                      const std::vector<std::string>& keys) {
  if (!manifest.platforms) {
    // Dereferencing holds only for manifests from read_release_manifest, which rejects a missing
    // url or signature when platforms is absent.
    return PlatformEntry{.url = *manifest.url, .signature = *manifest.signature};
  }
  // The first key in the list's order wins, whatever order the manifest's map has.
  for (const std::string& key : keys) {
    if (const auto found = manifest.platforms->find(key); found != manifest.platforms->end()) {
      return found->second;
    }
  }
  // An empty platforms map always ends here; the keys above produce `["linux-aarch64-app",
  // "linux-aarch64"]`.
  return fail(fmt::format(
      "None of the fallback platforms `[{}]` were found in the response `platforms` object",
      fmt::join(keys | std::views::transform(
                           [](const std::string& key) { return fmt::format("\"{}\"", key); }),
                ", ")));
}

}  // namespace brelm::shell::updater
