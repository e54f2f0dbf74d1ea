/*
 * Handles the shell's run, window, page-load and download events for the `main` window. A deep
 * link is opened only once setup has fixed the home address. Links that arrive earlier are queued
 * and later drained by open_held_deep_links, which setup calls. Closing `main` saves the page and
 * hides the window instead of closing it. The window's full-screen state is mirrored into a class
 * on the page by evaluating script in its webview.
 */
#include "src/app/run_events.hpp"

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <vector>

#include "src/config/app_config.hpp"
#include "src/navigation/deep_link.hpp"
#include "src/navigation/last_page.hpp"
#include "src/navigation/offline_screen.hpp"
#include "src/process/home.hpp"

namespace brelm {

namespace {

// Deep links can arrive while the program is still launching, before setup knows the home address.
// They wait here (main thread only) until setup has fixed it.
std::vector<url::Url>& held_deep_links() {
  static std::vector<url::Url> links;
  return links;
}

void show_and_focus(const shell::Window& window) {
  (void)window.show();
  (void)window.set_focus();
}

void open_deep_links(const shell::App& app, const std::vector<url::Url>& links,
                     const url::Url& home_address) {
  for (const url::Url& link : links) {
    // Links that map_deep_link rejects are skipped. The loop ends at the first accepted one, even
    // when no `main` window exists to load it.
    auto mapped = map_deep_link(link, home_address);
    if (!mapped) continue;
    if (const auto window = app.window(config::MAIN_WINDOW_LABEL)) {
      show_and_focus(*window);
      spawn_load_thread(*window, *std::move(mapped), false);
    }
    return;  // only the first accepted address of an event counts
  }
}

}  // namespace

void handle_run_event(const shell::App& app, const shell::RunEvent& event) {
  if (const auto* opened = std::get_if<shell::RunOpened>(&event)) {
    if (const url::Url* home_address = home()) {
      open_deep_links(app, opened->urls, *home_address);
    } else {
      auto& held = held_deep_links();
      // Appended rather than replaced, so links from several early events all wait. When drained,
      // the whole batch still yields at most one opened link.
      held.insert(held.end(), opened->urls.begin(), opened->urls.end());
    }
  } else if (std::holds_alternative<shell::RunReopen>(event)) {
    if (const auto window = app.window(config::MAIN_WINDOW_LABEL)) show_and_focus(*window);
  }
}

void open_held_deep_links(const shell::App& app) {
  const url::Url* home_address = home();
  auto& held = held_deep_links();
  if (home_address == nullptr || held.empty()) return;
  // The queue is emptied before opening, so a later call finds nothing left to open again.
  const std::vector<url::Url> links = std::exchange(held, {});
  open_deep_links(app, links, *home_address);
}

void handle_window_event(const shell::Window& window, const shell::WindowEvent& event) {
  if (const auto* close = std::get_if<shell::CloseRequest*>(&event)) {
    // Only closing `main` is intercepted; any other window closes as usual.
    if (window.label() != config::MAIN_WINDOW_LABEL) return;
    save_last_page(window.app());
    (*close)->prevent();
    (void)window.hide();
  } else if (std::holds_alternative<shell::WindowResized>(event)) {
    if (const auto resized = window.app().window(window.label())) sync_fullscreen_class(*resized);
  }
}

void handle_page_load(const shell::WebView& webview, const shell::PageLoadEvent& event) {
  if (event.phase != shell::PageLoadPhase::Finished) return;
  if (const auto window = webview.app().window(config::MAIN_WINDOW_LABEL)) {
    sync_fullscreen_class(*window);
  }
}

bool allow_all_downloads(const shell::WebView& /*webview*/, shell::DownloadEvent& /*event*/) {
  return true;
}

void sync_fullscreen_class(const shell::Window& window) {
  // An unknown state counts as not full screen. The evaluated script then reads, for example,
  // toggle('brelm-fullscreen', false), which removes the class.
  const bool fullscreen = window.is_fullscreen().value_or(false);
  (void)window.webview().eval(fmt::format("document.documentElement.classList.toggle('{}', {})",
                                          FULLSCREEN_CLASS, fullscreen ? "true" : "false"));
}

}  // namespace brelm
