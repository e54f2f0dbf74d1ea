/*
 * Turns the compiled-in build settings into the context the shell is built with. Every setting is
 * checked or parsed here. An empty bundle identifier, a malformed start address or an invalid
 * version stops the program with a message that names the setting. A returned context therefore
 * holds both start addresses and the version in parsed form. Permissions are derived last, because
 * they read both start addresses from the finished build section.
 */
#include <fmt/format.h>

#include <string>
#include <utility>

#include "base/semver/version.hpp"
#include "base/url/url.hpp"
#include "src/config/app_config.hpp"
#include "src/config/build_settings.hpp"
#include "src/config/capability_table.hpp"
#include "src/config/default_icon.hpp"
#include "src/config/main_window.hpp"
#include "src/process/fatal.hpp"

namespace brelm::config {

namespace {

// A start address must be a web address at the root of its origin. Release builds use https;
// demo and test builds point at a plain-http server on the loopback interface.
url::Url parse_start_address(std::string_view setting, std::string_view text) {
  auto parsed = url::Url::parse(text);
  if (!parsed) {
    stop_at_once(fmt::format("the build setting {} (`{}`) is not a web address", setting, text),
                 parsed.error().message());
  }
  const bool web = parsed->scheme() == "https" || parsed->scheme() == "http";
  if (!web || parsed->path() != "/" || parsed->query() || parsed->fragment() ||
      parsed->host_text().empty()) {
    stop_at_once(
        fmt::format("the build setting {} (`{}`) must be an http or https address with "
                    "the path / and no query or fragment",
                    setting, text));
  }
  return *std::move(parsed);
}

semver::Version parse_version(std::string_view text) {
  auto parsed = semver::parse(text);
  if (!parsed)
    stop_at_once(fmt::format("invalid package version `{}`", text), parsed.error().message());
  return *std::move(parsed);
}

std::string required_setting(std::string_view name, std::string_view value) {
  // Only emptiness is checked; any other text is taken as it is.
  if (value.empty()) stop_at_once(fmt::format("the build setting {} is empty", name));
  return std::string(value);
}

}  // namespace

AppContext build_context(shell::EmbeddedAssets assets) {
  const BuildSettings& settings = build_settings();

  AppConfig config;
  config.product_name = std::string(PRODUCT_NAME);
  config.version = std::string(settings.version);
  config.identifier = required_setting("bundle identifier", settings.bundle_identifier);
  config.windows.push_back(main_window_config());
  config.build.dev_url = parse_start_address(
      "build.devUrl", fmt::format("http://{}:{}/", settings.dev_host, DEV_SERVER_PORT));
  config.build.frontend_dist = parse_start_address("build.frontendDist", settings.frontend_dist);
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.bundle.category = "Productivity";
  // Stored whatever the update switch is; run later decides that switch from this configuration.
  config.plugins.emplace(
      "updater",
      nlohmann::json{{"endpoints", nlohmann::json::array({std::string(settings.update_endpoint)})},
                     {"pubkey", std::string(settings.update_pubkey)}});

  AppContext context;
  context.config = std::move(config);
  context.assets = std::move(assets);
  context.package_info = shell::PackageInfo{
      .name = std::string(PRODUCT_NAME),
      .version = parse_version(settings.version),
      .authors = "",
      .description = "Brelm for Mac and Windows",
      .crate_name = "brelm-desktop",
  };
  // Runs after the configuration has been moved into the context, because it reads
  // context.config.build.
  context.permissions = app_permissions(context.config.build);
  context.default_window_icon = default_window_icon();
  return context;
}

AppContext context_thread_body(shell::EmbeddedAssets assets) {
  return build_context(std::move(assets));
}

}  // namespace brelm::config
