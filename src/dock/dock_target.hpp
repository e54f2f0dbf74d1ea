#pragma once

#include <string>
#include <vector>

#include "platform/objc/runtime.hpp"

namespace brelm {

// BrelmDockMenuTarget: the Objective-C object that every item of one Dock menu points at. It keeps
// the items' ids in order; AppKit sends it dockItem: with the picked item, whose tag is the index
// of its id, and it passes that id to ACTION_HANDLER. Menu items do not keep their target alive:
// the Dock menu's owner keeps it.

// Registers the class the first time it runs, in any thread; later calls wait for the first.
void register_dock_target_class_once();

// A new target (after register_dock_target_class_once) that owns copies of `ids`.
objc::Owned make_dock_target(const std::vector<std::string>& ids);

}  // namespace brelm
