/*
 * Builds the updater component and its helpers. At build, the component checks that the
 * configuration's updater settings can be read, and fails the build if they cannot. It then starts
 * a detached thread that finds the installed bundle and removes stale staging folders.
 * make_updater requires the component to be registered with the app's core, and turns the
 * settings, the package version and the caller's options into an Updater. The build check and
 * make_updater both go through read_settings, so they accept the same configurations.
 */
#include "shell/components/updater/component.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "base/json/errors.hpp"
#include "base/json/readers.hpp"
#include "shell/components/updater/staging.hpp"
#include "shell/core/core.hpp"

namespace brelm::shell {

namespace {

constexpr std::string_view kComponentName = "updater";

bool is_registered(const App& app) {
  const auto core = app.core();
  // An app with no core counts as not registered.
  return core && std::ranges::any_of(core->components(), [](const Component& component) {
           return component.name == kComponentName;
         });
}

// Finding the bundle walks its folder, a stale staging folder can hold a whole previous version,
// and one still in use is waited for: none of it may hold up the start.
void remove_stale_staging_in_background(const App& app) {
  auto executable = app.executable();
  if (!executable) return;
  // The executable path and the identifier are copied into the thread, which can outlive this
  // call.
  std::thread([executable = *std::move(executable), identifier = app.context().config.identifier] {
    const auto bundle = updater::installed_bundle(executable, identifier);
    // A folder that is not an updatable bundle has nothing to clean, so this failure is dropped
    // silently.
    if (!bundle) return;
    if (auto area = updater::staging_area(bundle->folder)) {
      updater::remove_stale_staging_folders(*area, *bundle);
    }
  }).detach();
}

}  // namespace

Component updater_component() {
  return Component{
      .name = std::string(kComponentName),
      .on_build = [](const App& app) -> Result<void> {
        if (auto settings = updater::read_settings(app.context().config); !settings) {
          return fail(fmt::format("the updater's settings: {}", settings.error().message));
        }
        remove_stale_staging_in_background(app);
        return {};
      },
      .on_window_created = nullptr,
      .on_exit = nullptr,
      .on_window_event = nullptr};
}

namespace updater {

Result<UpdaterSettings> read_settings(const Config& config) {
  const auto entry = config.plugins.find(std::string(kComponentName));
  if (entry == config.plugins.end()) return fail(json::missing_field("updater"));
  const nlohmann::json& settings = entry->second;
  if (!settings.is_object()) return fail(json::invalid_type(settings, "struct UpdaterSettings"));
  UpdaterSettings read;
  // endpoints may be absent, which gives an empty list; pubkey below is required.
  if (const nlohmann::json* endpoints = json::member(settings, "endpoints")) {
    if (!endpoints->is_array()) return fail(json::invalid_type(*endpoints, "a sequence"));
    // The first element that is not a string fails the whole read.
    for (const nlohmann::json& endpoint : *endpoints) {
      auto text = json::read_string(endpoint);
      if (!text) return fail(text.error());
      read.endpoints.push_back(*std::move(text));
    }
  }
  const nlohmann::json* pubkey = json::member(settings, "pubkey");
  if (pubkey == nullptr) return fail(json::missing_field("pubkey"));
  auto key = json::read_string(*pubkey);
  if (!key) return fail(key.error());
  read.pubkey = *std::move(key);
  return read;
}

Result<Updater> make_updater(const App& app, UpdaterOptions options) {
  if (!is_registered(app)) return fail("the updater component is not registered");
  auto settings = read_settings(app.context().config);
  if (!settings) return std::unexpected(settings.error());
  return Updater::create(*std::move(settings), app.context().package_info.version,
                         std::move(options));
}

Result<Bundle> installed_bundle(const App& app) {
  auto executable = app.executable();
  if (!executable) return std::unexpected(executable.error());
  return installed_bundle(*executable, app.context().config.identifier);
}

}  // namespace updater

}  // namespace brelm::shell
