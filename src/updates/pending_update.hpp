#pragma once

#include <optional>

#include "shell/components/updater/updater.hpp"

namespace brelm {

// The one update that the last check to find one left for install_update. Holding the lock only
// to put in or take out, never across the network.
void store_pending_update(shell::updater::Update update);
// Takes the update out, leaving the slot empty.
std::optional<shell::updater::Update> take_pending_update();
// Whether an update waits, leaving it there.
bool has_pending_update();

}  // namespace brelm
