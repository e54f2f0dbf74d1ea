#pragma once

#include <string_view>

#include "shell/events.hpp"
#include "shell/handles.hpp"

namespace brelm {

inline constexpr std::string_view FULLSCREEN_CLASS = "brelm-fullscreen";

// The run-event callback: opens deep links in `main` and brings the window back on reopen. Deep
// links that arrive before the home address is known are kept and opened by open_held_deep_links.
void handle_run_event(const shell::App& app, const shell::RunEvent& event);

// Opens the deep link that arrived before setup fixed the home address, if any.
void open_held_deep_links(const shell::App& app);

// The window-event listener: closing `main` remembers the page and only hides the window; a
// resize re-applies the full-screen class.
void handle_window_event(const shell::Window& window, const shell::WindowEvent& event);

// The page-load hook of `main`: a finished load re-applies the full-screen class.
void handle_page_load(const shell::WebView& webview, const shell::PageLoadEvent& event);

// The download hook of `main`: every download goes ahead where the shell proposes.
bool allow_all_downloads(const shell::WebView& webview, shell::DownloadEvent& event);

// Keeps `brelm-fullscreen` on the page's root element exactly while the window is in full screen.
void sync_fullscreen_class(const shell::Window& window);

}  // namespace brelm
