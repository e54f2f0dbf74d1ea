#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "shell/handles.hpp"

namespace brelm {

// A Quit within this many milliseconds of the previous one quits without asking the page again.
inline constexpr std::uint64_t QUIT_REPEAT_MS = 5000;

// The wall-clock time of the previous Quit, in milliseconds since the Unix epoch; 0 before the
// first. Every Quit replaces it.
extern std::atomic<std::uint64_t> LAST_QUIT_MS;

// Asks the page for its consent to quit: its __brelmDesktopQuit hook when it has one, else the
// quit_app command through the page bridge.
std::string_view QUIT_SCRIPT();

// A wall-clock reading as milliseconds since the Unix epoch; a reading before the epoch counts as
// 0.
std::uint64_t milliseconds_since_epoch(const std::timespec& reading);

// The Quit action at the wall-clock time `now_ms`: remembers the page, then quits at once (a repeat
// within QUIT_REPEAT_MS, no `main` window, a page that cannot be read or is not on the home origin,
// a script that cannot be handed over) or shows the window and asks the page.
void request_quit(const shell::App& app, std::uint64_t now_ms);

}  // namespace brelm
