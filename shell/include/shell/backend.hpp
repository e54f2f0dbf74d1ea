#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/url/url.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/events.hpp"
#include "shell/invoke.hpp"
#include "shell/menu.hpp"

// The platform part of the shell. The portable part (shell/core) makes every decision that does
// not depend on the platform — invoke key, capability table, hooks, components, thread hand-off —
// and asks a backend only for what the platform must do. Backends: shell/gtk, shell/headless.

namespace brelm::shell {

// The page-global object under which a backend's bridge script publishes `invoke(cmd, args)`.
inline constexpr std::string_view kBridgeObjectName = "__brelmBridge";

// The one custom scheme of the shell: the program's own page files (EmbeddedAssets) are served at
// "shell://localhost/<path>", and pages there count as local for the capability table.
inline constexpr std::string_view kAppScheme = "shell";
inline constexpr std::string_view kAppHost = "localhost";

// What a backend hands to the portable part for every page call, before any check.
struct RawInvoke {
  std::string window_label;
  std::string webview_label;
  url::Url page;        // the calling page's address (top frame)
  bool from_top_frame;  // calls from sub-frames are never answered
  std::string command;
  std::string key;  // the invoke key the page's bridge sent
  // The arguments, or why the page's bridge could not send them as they were; such a call is
  // refused with that reason once the key and the capability table have let it through.
  std::expected<Payload, std::string> args;
  Responder responder;
};

// Everything a window needs at creation: its configuration, the page scripts in run order (the
// shell's own first) and the hooks, which backends call on the main thread. The portable part sets
// every hook (with the shell's defaults where the program set none), so backends never find one
// empty.
struct WindowSpec {
  WindowConfig config;
  // The per-process key that the backend's bridge script keeps in a closure and sends with every
  // call; calls without it are never answered.
  std::string invoke_key;
  std::vector<std::string> init_scripts;
  std::function<bool(const url::Url&)> on_navigation;
  std::function<NewWindowResponse(const url::Url&)> on_new_window;
  std::function<bool(DownloadEvent&)> on_download;
  std::function<void(const PageLoadEvent&)> on_page_load;
};

// How a backend reports what happens to the portable part. Called on the main thread.
class BackendHost {
 public:
  virtual void loop_ready() = 0;
  virtual void page_call(RawInvoke call) = 0;
  virtual void window_event(const std::string& label, const WindowEvent& event) = 0;
  virtual void run_event(const RunEvent& event) = 0;
  // A plain menu item was picked, by click or by its shortcut.
  virtual void menu_event(const std::string& id) = 0;

 protected:
  ~BackendHost() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The loop. `run` blocks on the calling thread until `request_exit`, then returns; it reports
  // `loop_ready` once the loop runs. Windows stay open and queryable after `run` returns, since the
  // exit steps read their geometry; they go with the backend. `is_main_thread` and `post_to_main`
  // may be called from any thread; `request_exit` and everything below on the main thread only.
  virtual void attach(BackendHost& host) = 0;
  virtual bool is_main_thread() const = 0;
  virtual void post_to_main(std::function<void()> work) = 0;  // from any thread
  virtual void run() = 0;
  virtual void request_exit() = 0;
  // Starts executable() again as a new process, with no arguments but its path, and calls
  // `started` on the main thread once the new program runs (this one is then free to end), or with
  // why it could not start (this one runs on as before).
  virtual void relaunch(std::function<void(Result<void>)> started) = 0;
  // The program's executable as it was named when the program started, empty when unknown; from
  // any thread. A relaunch starts this path, which an update may have filled with a new program.
  virtual std::filesystem::path executable() const = 0;

  // Windows and their web views, by label; main thread only.
  virtual Result<void> create_window(const WindowSpec& spec, const Image& icon) = 0;
  virtual bool has_window(const std::string& label) const = 0;
  virtual Result<void> close_window(const std::string& label) = 0;
  virtual Result<void> show(const std::string& label) = 0;
  virtual Result<void> hide(const std::string& label) = 0;
  virtual Result<void> set_focus(const std::string& label) = 0;
  virtual Result<void> unminimize(const std::string& label) = 0;
  virtual Result<void> set_fullscreen(const std::string& label, bool fullscreen) = 0;
  virtual Result<bool> is_fullscreen(const std::string& label) const = 0;
  virtual Result<bool> is_visible(const std::string& label) const = 0;
  virtual Result<void> toggle_maximize(const std::string& label) = 0;
  virtual Result<void> start_dragging(const std::string& label) = 0;
  virtual Result<void> set_badge_count(std::optional<std::int64_t> count) = 0;
  // Makes `bar` the menu bar of every window, those created later included. Predefined items
  // arrive with their titles. A failure leaves the installed bar as it was.
  virtual Result<void> set_menu(const MenuBar& bar) = 0;
  // The Dock menu that the application's delegate answers (applicationDockMenu:) has changed.
  virtual void dock_menu_changed() = 0;

  virtual Result<void> eval(const std::string& label, const std::string& script) = 0;
  virtual Result<void> navigate(const std::string& label, const url::Url& address) = 0;
  virtual Result<void> reload(const std::string& label) = 0;
  virtual Result<void> set_zoom(const std::string& label, double factor) = 0;
  virtual Result<void> print(const std::string& label) = 0;
  virtual Result<url::Url> current_url(const std::string& label) const = 0;

  // Geometry for the window-state component.
  struct Geometry {
    int width = 0, height = 0, x = 0, y = 0;
    bool maximized = false, visible = true, decorated = true, fullscreen = false;
  };
  virtual Result<Geometry> geometry(const std::string& label) const = 0;
  virtual Result<void> set_geometry(const std::string& label, const Geometry& geometry) = 0;
  // The part of each monitor present now that windows may use (without panels and docks), in the
  // coordinates of Geometry, the primary monitor first.
  struct WorkArea {
    int x = 0, y = 0, width = 0, height = 0;
  };
  virtual std::vector<WorkArea> work_areas() const = 0;

  // Hands an address to the system's default handler for its scheme; no shell, no command string.
  virtual Result<void> open_with_default_handler(const std::string& address) = 0;

  // The user's data and configuration homes (the folders the bundle identifier is joined to); from
  // any thread.
  virtual std::filesystem::path data_home() const = 0;
  virtual std::filesystem::path config_home() const = 0;
};

}  // namespace brelm::shell
