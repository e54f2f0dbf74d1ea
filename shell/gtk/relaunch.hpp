#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shell/error.hpp"

namespace brelm::shell::gtk {

// Starts `executable` again as a new process, by its path alone, and calls `started` on the main
// thread once the new program runs, or with why it could not start.
//
// On a session bus (`bus` not null), where this instance owns `name` as the program's single
// instance, it first gives the name up, so that the new program becomes the single instance rather
// than handing its launch back to this one and ending; the new program counts as running once it
// owns the name. When it ends before that, or does not get there within a minute (it is then
// killed), this instance takes the name back. Without a bus, a program that could be executed
// counts as running.
//
// The new process is this one's child: this one reaps it should it end first, and when this one
// ends it passes to the system like any orphan, so it never holds a process of this one as a
// zombie, as a process that replaced this one in place would hold the web engine's.
void relaunch(const std::filesystem::path& executable, GDBusConnection* bus,
              const std::string& name, std::function<void(Result<void>)> started);

}  // namespace brelm::shell::gtk
