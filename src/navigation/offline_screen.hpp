#pragma once

#include <string>
#include <string_view>

#include "base/url/url.hpp"
#include "shell/handles.hpp"

namespace brelm {

// The offline page with its retry script: "__TARGET__" marks where the target address goes.
std::string_view OFFLINE_HTML();

// The `data:` address of the offline page filled in for a target address.
std::string offline_page_address(std::string_view target);

// Shows the offline page for the target in the window; failures are one line on standard error.
void show_offline_screen(const shell::Window& window, std::string_view target);

// Probes the target, then reloads (when `reload`) or navigates to it, or shows the offline screen.
void load_or_offline(const shell::Window& window, const url::Url& target, bool reload);

// Probes the start page and shows the offline screen only when it does not answer.
void startup_probe(const shell::Window& window, const url::Url& start);

// Runs load_or_offline on a new detached thread. When no thread can be started, says so on
// standard error and loads nothing.
void spawn_load_thread(shell::Window window, url::Url target, bool reload);

// Runs startup_probe on a new detached thread. When no thread can be started, the program stops at
// once: without the probe, a start page that does not answer would leave the window blank.
void spawn_startup_probe(shell::Window window, url::Url start);

}  // namespace brelm
