#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/url/url.hpp"
#include "platform/appkit/application_delegate.hpp"
#include "shell/backend.hpp"
#include "shell/headless/page_call.hpp"

namespace brelm::shell::headless {

// One window (and its web view) as the program left it.
struct WindowRecord {
  WindowSpec spec;
  Image icon;
  Backend::Geometry geometry;  // size, position, maximized, visible, decorated, full screen
  bool focused = false;
  bool minimized = false;
  url::Url address;  // the page shown now
  std::vector<std::string> evaluated_scripts;
  std::vector<url::Url> navigations;  // navigate() calls, in order
  int reloads = 0;
  double zoom = 1.0;
  std::vector<double> zoom_requests;  // set_zoom() calls, in order
  int prints = 0;
  int drags = 0;  // start_dragging() calls
};

// Operations a test can make fail, to see how the program copes.
enum class Operation {
  CreateWindow,
  Show,
  Hide,
  SetFocus,
  SetFullscreen,
  Eval,
  Navigate,
  Reload,
  SetZoom,
  Print,
  SetBadge,
  OpenWithDefaultHandler,
  SetMenu,
  Relaunch,
};

struct HeadlessOptions {
  std::filesystem::path data_home = {};    // empty: App::data_dir() answers an error
  std::filesystem::path config_home = {};  // empty: App::config_dir() answers an error
  std::filesystem::path executable = {};   // empty: App::executable() answers an error
  // The monitors' work areas the backend reports, the primary first.
  std::vector<Backend::WorkArea> work_areas = {{.x = 0, .y = 0, .width = 1920, .height = 1080}};
};

// A backend without a screen, for unit tests of the program. It records what the program asks for
// and lets the test play the user, the system and the page. Everything is deterministic: nothing
// happens unless the program or the test makes it happen. The main thread is the thread that
// created the backend; work posted to it waits in a queue until run() or run_pending().
class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(HeadlessOptions options = {});
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // --- The loop, as a test drives it ---

  // Reports the loop ready (setup runs) without entering run(): for tests that go step by step.
  void signal_loop_ready();
  // Runs the work posted so far, and what that work posts in turn; gives how many ran.
  std::size_t run_pending();
  // Waits, without running anything, until some work is posted or the time is up.
  bool wait_for_posted(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Runs posted work as it arrives (from workers too) until `done` holds or the time is up; gives
  // whether `done` held.
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // --- What the program did ---

  const WindowRecord* window(const std::string& label) const;
  std::vector<std::string> window_labels() const;
  const std::vector<std::string>& closed_windows() const { return closed_; }
  std::optional<std::int64_t> badge() const { return badge_; }
  const std::vector<std::string>& opened_addresses() const { return opened_; }
  bool exit_requested() const { return exit_requested_; }
  // How often the program was started again (a failed relaunch counts too).
  int relaunches() const { return relaunches_; }
  // The menu bar installed last, as the backend received it (standard titles filled in).
  const std::optional<MenuBar>& menu_bar() const { return menu_bar_; }

  // Calls of `operation` fail with `message` until clear_failure().
  void set_failure(Operation operation, std::string message);
  void clear_failure(Operation operation);
  // Runs `hook` once, right after the next menu bar is installed, before the program hears that it
  // is: a test's way to end the application while a command that installs one is under way.
  void after_next_menu_install(std::function<void()> hook);

  // --- The page, the user and the system ---

  // Delivers a page call as the window's bridge would (on the main thread).
  CallOutcome invoke(PageCall call);
  // The page at `address` starts and finishes loading in the window's web view.
  void load_page(const std::string& label, const url::Url& address);
  void fire_page_load(const std::string& label, const PageLoadEvent& event);
  // The web view asks the window's hooks, as it would before a load, a new window or a download.
  bool ask_navigation(const std::string& label, const url::Url& address) const;
  NewWindowResponse ask_new_window(const std::string& label, const url::Url& address) const;
  bool ask_download(const std::string& label, DownloadEvent& event) const;

  void fire_window_event(const std::string& label, const WindowEvent& event);
  // The user closes the window: listeners may prevent it; otherwise it goes (WindowDestroyed).
  CloseRequest request_close(const std::string& label);
  void user_resize(const std::string& label, int width, int height);
  void user_move(const std::string& label, int x, int y);

  void fire_run_event(const RunEvent& event);
  void reopen();
  void open_urls(std::vector<url::Url> urls);
  // The user picks the first enabled plain item with this id, or presses the shortcut of the first
  // enabled plain item that has it; gives whether the installed bar had such an item.
  bool click_menu_item(const std::string& id);
  bool press_shortcut(const Accelerator& keys);
  // The Dock, as the system drives it: the menu that the application's delegate gives when asked
  // (nil when it has none), and a pick of an item, which sends the item's action to its target with
  // the item as sender; gives whether a target took it.
  objc::id ask_dock_menu() const;
  bool pick_dock_item(objc::id item);
  // How often the program said that the Dock menu changed.
  int dock_menu_changes() const { return dock_menu_changes_; }

  // --- Backend ---
  void attach(BackendHost& host) override;
  bool is_main_thread() const override;
  void post_to_main(std::function<void()> work) override;
  void run() override;
  void request_exit() override;
  void relaunch(std::function<void(Result<void>)> started) override;

  Result<void> create_window(const WindowSpec& spec, const Image& icon) override;
  bool has_window(const std::string& label) const override;
  Result<void> close_window(const std::string& label) override;
  Result<void> show(const std::string& label) override;
  Result<void> hide(const std::string& label) override;
  Result<void> set_focus(const std::string& label) override;
  Result<void> unminimize(const std::string& label) override;
  Result<void> set_fullscreen(const std::string& label, bool fullscreen) override;
  Result<bool> is_fullscreen(const std::string& label) const override;
  Result<bool> is_visible(const std::string& label) const override;
  Result<void> toggle_maximize(const std::string& label) override;
  Result<void> start_dragging(const std::string& label) override;
  Result<void> set_badge_count(std::optional<std::int64_t> count) override;
  Result<void> set_menu(const MenuBar& bar) override;
  void dock_menu_changed() override { ++dock_menu_changes_; }

  Result<void> eval(const std::string& label, const std::string& script) override;
  Result<void> navigate(const std::string& label, const url::Url& address) override;
  Result<void> reload(const std::string& label) override;
  Result<void> set_zoom(const std::string& label, double factor) override;
  Result<void> print(const std::string& label) override;
  Result<url::Url> current_url(const std::string& label) const override;

  Result<Geometry> geometry(const std::string& label) const override;
  Result<void> set_geometry(const std::string& label, const Geometry& geometry) override;
  std::vector<WorkArea> work_areas() const override { return options_.work_areas; }

  Result<void> open_with_default_handler(const std::string& address) override;

  std::filesystem::path data_home() const override { return options_.data_home; }
  std::filesystem::path config_home() const override { return options_.config_home; }
  std::filesystem::path executable() const override { return options_.executable; }

 private:
  Result<WindowRecord*> find(const std::string& label);
  Result<const WindowRecord*> find(const std::string& label) const;
  Result<void> check(Operation operation) const;
  Result<void> change_window(const std::string& label, std::optional<Operation> operation,
                             const std::function<void(WindowRecord&)>& change);
  std::optional<std::function<void()>> take_posted();
  void destroy_window(const std::string& label);

  HeadlessOptions options_;
  std::thread::id main_thread_;
  // The shared application's delegate, as a shell on macOS gives it one.
  appkit::ApplicationDelegate delegate_;
  int dock_menu_changes_ = 0;
  BackendHost* host_ = nullptr;

  std::mutex queue_mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;

  std::map<std::string, WindowRecord> windows_;
  std::vector<std::string> closed_;
  std::optional<std::int64_t> badge_;
  std::optional<MenuBar> menu_bar_;
  std::vector<std::string> opened_;
  std::map<Operation, std::string> failures_;
  std::function<void()> after_menu_install_;
  bool exit_requested_ = false;
  int relaunches_ = 0;
};

}  // namespace brelm::shell::headless
