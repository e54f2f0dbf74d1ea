#pragma once

#include "shell/app.hpp"
#include "shell/components/updater/bundle.hpp"
#include "shell/components/updater/updater.hpp"

namespace brelm::shell {

// The update component, named "updater". It reads its settings from the configuration's "updater"
// entry ("endpoints": the release manifest's addresses; "pubkey": the minisign public key), and
// the application fails to build when that entry is malformed. Once built, it removes in the
// background what earlier installs of the program's bundle left in their staging folders.
Component updater_component();

namespace updater {

Result<UpdaterSettings> read_settings(const Config& config);

// An updater with the registered component's settings, comparing against the program's version.
Result<Updater> make_updater(const App& app, UpdaterOptions options = {});

// The bundle of the running program, which an update replaces; fails with a text that begins "this
// installation cannot update itself" when the program is not installed in a bundle of its own.
Result<Bundle> installed_bundle(const App& app);

}  // namespace updater

}  // namespace brelm::shell
