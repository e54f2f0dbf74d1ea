#pragma once

#include <filesystem>

#include "shell/app.hpp"
#include "shell/components/updater/updater.hpp"

namespace brelm::shell {

// The update component, named "updater". It reads its settings from the configuration's "updater"
// entry ("endpoints": the release manifest's addresses; "pubkey": the minisign public key), and
// the application fails to build when that entry is malformed.
Component updater_component();

namespace updater {

Result<UpdaterSettings> read_settings(const Config& config);

// An updater with the registered component's settings, comparing against the program's version.
Result<Updater> make_updater(const App& app, UpdaterOptions options = {});

// The folder an update replaces: the one whose bin/ holds the program's executable, and nothing
// else, since the whole folder is replaced.
Result<std::filesystem::path> installed_folder(const App& app);

}  // namespace updater

}  // namespace brelm::shell
