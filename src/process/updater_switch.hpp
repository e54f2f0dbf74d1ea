#pragma once

#include "shell/context.hpp"

namespace brelm {

// True exactly when the configuration's plugins map has an "updater" object whose "pubkey" is a
// string with something other than white space in it.
bool updater_configured(const shell::Config& config);

// The process-wide switch, decided once at start before the application exists.
bool updater_enabled();
void set_updater_enabled(bool enabled);

}  // namespace brelm
