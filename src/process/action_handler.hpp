#pragma once

#include <functional>
#include <string>

namespace brelm {

// ACTION_HANDLER: how a Dock item's id reaches the menu and Dock actions. Set once, by setup on the
// main thread; read by the Dock menu's target when the user picks an item.
using ActionHandler = std::function<void(const std::string& id)>;

// The handler, or null until it is set.
const ActionHandler* action_handler();

// Sets the handler; when it is already set, the earlier one stays and `handler` is dropped.
void set_action_handler(ActionHandler handler);

}  // namespace brelm
