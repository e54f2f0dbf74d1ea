/*
 * Runs the program on GTK 3 and WebKitGTK: one GApplication, one launcher entry, an optional Dock
 * quicklist and a map from window label to its web view, native window, layout box and menu bar.
 * Host calls name a window by label, and `find` and `with_window` turn an unknown label into a
 * "not found" failure before any work runs. The application's first activation or open reports the
 * loop ready, which is when the launcher entry goes on the bus. The web context is made with the
 * first window, and it finds a download's hook by matching the download's view against the windows
 * in the map.
 */
#include "shell/gtk/gtk_backend.hpp"

#include <fmt/format.h>
#include <glib.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/appkit/application_delegate.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/compositing.hpp"
#include "shell/gtk/dock_quicklist.hpp"
#include "shell/gtk/icon.hpp"
#include "shell/gtk/launcher_entry.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/menu_actions.hpp"
#include "shell/gtk/menu_bar.hpp"
#include "shell/gtk/menu_trace.hpp"
#include "shell/gtk/opener.hpp"
#include "shell/gtk/web_context.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/gtk/window.hpp"

namespace brelm::shell::gtk {

namespace {

class GtkBackend final : public Backend {
 public:
  // Activation and opening of URIs reach this object through the two callbacks, which capture
  // `this`.
  GtkBackend(const std::string& application_id, std::vector<std::string> arguments)
      : application_(application_id, std::move(arguments),
                     {.activated = [this] { on_activated(); },
                      .opened = [this](std::vector<std::string> uris) { on_opened(uris); }}),
        launcher_entry_(application_id) {}

  // Until this is called `host_` is null, and every report below checks it, so events that come
  // before it are dropped.
  void attach(BackendHost& host) override { host_ = &host; }
  bool is_main_thread() const override { return main_thread_.is_current(); }
  void post_to_main(std::function<void()> work) override { main_thread_.post(std::move(work)); }
  void run() override { application_.run(); }
  void request_exit() override { application_.quit(); }
  void relaunch(std::function<void(Result<void>)> started) override {
    application_.relaunch(std::move(started));
  }
  std::filesystem::path executable() const override { return application_.executable(); }

  Result<void> create_window(const WindowSpec& spec, const Image& icon) override;
  bool has_window(const std::string& label) const override { return windows_.contains(label); }

  Result<void> close_window(const std::string& label) override {
    return with_window(label, [](BrowserWindow& entry) { entry.window->destroy(); });
  }
  Result<void> show(const std::string& label) override {
    return with_window(label, [](BrowserWindow& entry) { entry.window->show(); });
  }
  Result<void> hide(const std::string& label) override {
    return with_window(label, [](BrowserWindow& entry) { entry.window->hide(); });
  }
  Result<void> set_focus(const std::string& label) override {
    return with_window(label, [](BrowserWindow& entry) { entry.window->present(); });
  }
  Result<void> unminimize(const std::string& label) override {
    return with_window(label, [](BrowserWindow& entry) { entry.window->unminimize(); });
  }
  Result<void> set_fullscreen(const std::string& label, bool fullscreen) override {
    return with_window(
        label, [fullscreen](BrowserWindow& entry) { entry.window->set_fullscreen(fullscreen); });
  }
  Result<bool> is_fullscreen(const std::string& label) const override {
    auto entry = find(label);
    if (!entry) return std::unexpected(entry.error());
    return (*entry)->window->is_fullscreen();
  }
  Result<bool> is_visible(const std::string& label) const override {
    auto entry = find(label);
    if (!entry) return std::unexpected(entry.error());
    return (*entry)->window->is_visible();
  }
  Result<void> toggle_maximize(const std::string& label) override {
    return with_window(label, [](BrowserWindow& entry) { entry.window->toggle_maximize(); });
  }
  Result<void> start_dragging(const std::string& label) override;
  // A missing, zero or negative count hides the badge, and a count the dock already shows sends
  // nothing on the bus.
  Result<void> set_badge_count(std::optional<std::int64_t> count) override {
    launcher_entry_.set_badge(count);
    return {};
  }
  Result<void> set_menu(const MenuBar& bar) override {
    // The page may send the same bar again and again; it is already on screen.
    if (menu_bar_ == bar) return {};
    // Kept so that windows made later get the same bar; each existing window updates its bar in
    // place, or gets its first one.
    menu_bar_ = bar;
    for (auto& [label, entry] : windows_) attach_menu_bar(label, entry);
    return {};
  }
  void dock_menu_changed() override {
    // Made on the first change, with the application's bus, which may be null when there is no
    // session bus; each later change only asks the delegate again.
    if (!dock_quicklist_) dock_quicklist_.emplace(application_.bus(), launcher_entry_);
    dock_quicklist_->refresh();
  }

  Result<void> eval(const std::string& label, const std::string& script) override {
    return with_window(label, [&script](BrowserWindow& entry) { entry.web_view->eval(script); });
  }
  Result<void> navigate(const std::string& label, const url::Url& address) override {
    return with_window(label,
                       [&address](BrowserWindow& entry) { entry.web_view->navigate(address); });
  }
  Result<void> reload(const std::string& label) override {
    return with_window(label, [](BrowserWindow& entry) { entry.web_view->reload(); });
  }
  Result<void> set_zoom(const std::string& label, double factor) override {
    // Checked before the label, so NaN, an infinity, 0 or a negative factor fails even for an
    // unknown window; for example 0 gives "Invalid zoom factor 0".
    if (!std::isfinite(factor) || factor <= 0) {
      return fail(fmt::format("Invalid zoom factor {}", factor));
    }
    return with_window(label, [factor](BrowserWindow& entry) { entry.web_view->set_zoom(factor); });
  }
  Result<void> print(const std::string& label) override {
    // The window is passed as the parent for the print dialog.
    return with_window(label,
                       [](BrowserWindow& entry) { entry.web_view->print(entry.window->get()); });
  }
  Result<url::Url> current_url(const std::string& label) const override {
    auto entry = find(label);
    if (!entry) return std::unexpected(entry.error());
    return (*entry)->web_view->current_url();
  }

  Result<Geometry> geometry(const std::string& label) const override {
    auto entry = find(label);
    if (!entry) return std::unexpected(entry.error());
    return (*entry)->window->geometry();
  }
  Result<void> set_geometry(const std::string& label, const Geometry& geometry) override {
    return with_window(label,
                       [&geometry](BrowserWindow& entry) { entry.window->set_geometry(geometry); });
  }
  std::vector<WorkArea> work_areas() const override { return monitor_work_areas(); }

  Result<void> open_with_default_handler(const std::string& address) override {
    return gtk::open_with_default_handler(address);
  }
  std::filesystem::path data_home() const override { return g_get_user_data_dir(); }
  std::filesystem::path config_home() const override { return g_get_user_config_dir(); }

 private:
  // The web view first: the window, destroyed first, takes the view's widget down with it. The
  // menu bar last, so that it goes before the window whose accelerators it holds.
  struct BrowserWindow {
    std::unique_ptr<WebView> web_view;
    std::unique_ptr<NativeWindow> window;
    GtkBox* layout = nullptr;  // the menu bar above the web view; owned by the window
    std::unique_ptr<WindowMenuBar> menu_bar;
  };

  // Read-only lookup for the queries; gives the same "Window X not found" failure as
  // `with_window`.
  Result<const BrowserWindow*> find(const std::string& label) const {
    const auto found = windows_.find(label);
    if (found == windows_.end()) return fail(fmt::format("Window {} not found", label));
    return &found->second;
  }
  // Runs `work` on the window's entry in place, only when the label is in the map.
  template <class Work>
  Result<void> with_window(const std::string& label, Work work) {
    const auto found = windows_.find(label);
    if (found == windows_.end()) return fail(fmt::format("Window {} not found", label));
    work(found->second);
    return {};
  }

  // The first activation or open ends up here; later calls return at once, so the host hears
  // `loop_ready` at most once.
  void report_ready_once() {
    if (ready_) return;
    ready_ = true;
    launcher_entry_.go_on_bus(application_.bus());
    if (host_ != nullptr) host_->loop_ready();
  }
  void on_activated();
  void on_opened(const std::vector<std::string>& uris);
  void report_window_event(const std::string& label, const WindowEvent& event) {
    if (host_ != nullptr) host_->window_event(label, event);
  }
  void on_window_destroyed(const std::string& label);
  void attach_menu_bar(const std::string& label, BrowserWindow& entry);
  void run_predefined(const std::string& label, const PredefinedMenuItem& item);
  WebContext& web_context();

  MainThread main_thread_;
  BackendHost* host_ = nullptr;
  Application application_;
  // The badge and the Dock menu that docks show on the program's icon. It goes on the bus when the
  // loop is ready, which only the primary instance reaches.
  LauncherEntry launcher_entry_;
  appkit::ApplicationDelegate app_delegate_;
  // Made when the program first sets a Dock menu.
  std::optional<DockQuicklist> dock_quicklist_;
  bool ready_ = false;
  // Made with the first window: the web engine needs GTK, which starts with the loop.
  std::unique_ptr<WebContext> web_context_;
  std::map<std::string, BrowserWindow> windows_;
  std::optional<MenuBar> menu_bar_;  // every window's, new ones included
};

void GtkBackend::on_activated() {
  // The first activation only marks the loop ready; only later ones, such as the program being
  // started again, become a reopen event.
  if (!ready_) {
    report_ready_once();
    return;
  }
  bool any_visible = false;
  for (const auto& [label, entry] : windows_)
    any_visible = any_visible || entry.window->is_visible();
  if (host_ != nullptr) host_->run_event(RunReopen{.has_visible_windows = any_visible});
}

void GtkBackend::on_opened(const std::vector<std::string>& uris) {
  // Being opened with URIs also counts as the loop being ready.
  report_ready_once();
  RunOpened opened;
  for (const auto& uri : uris) {
    // A URI that does not parse is dropped; the event is still sent when none is left.
    if (auto parsed = url::Url::parse(uri)) opened.urls.push_back(std::move(*parsed));
  }
  if (host_ != nullptr) host_->run_event(opened);
}

WebContext& GtkBackend::web_context() {
  if (!web_context_) {
    web_context_ = std::make_unique<WebContext>(application_.id(), [this](WebKitWebView* view) {
      for (const auto& [label, entry] : windows_) {
        // Linear scan of the windows; a view that belongs to none of them gets an empty hook,
        // which DownloadWatch takes as permission to download without asking.
        if (entry.web_view->get() == view) return entry.web_view->download_hook();
      }
      return DownloadHook();
    });
  }
  return *web_context_;
}

Result<void> GtkBackend::create_window(const WindowSpec& spec, const Image& icon) {
  const std::string& label = spec.config.label;
  // Checked first, so a taken label fails before any view or window is built; an invalid icon
  // fails next, also before any widget exists.
  if (windows_.contains(label)) {
    return fail(fmt::format("A window with the label {} already exists", label));
  }
  auto pixbuf = pixbuf_from_image(icon);
  if (!pixbuf) return std::unexpected(pixbuf.error());

  auto web_view =
      std::make_unique<WebView>(web_context().get(), spec, main_thread_, [this](RawInvoke call) {
        // Page calls that come while no host is attached are dropped.
        if (host_ != nullptr) host_->page_call(std::move(call));
      });
  NativeWindow::Events events{
      .close_requested =
          [this, label] {
            // The host may prevent the close through the request; returning true lets the window
            // close.
            CloseRequest request;
            report_window_event(label, WindowEvent(&request));
            return !request.prevented();
          },
      .changed = [this, label](const WindowEvent& event) { report_window_event(label, event); },
      .destroyed = [this, label] { on_window_destroyed(label); },
  };
  // A vertical box with the web view packed at its end, expanding and filling, so that a menu bar
  // packed into the same box later sits above it.
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(layout), web_view->widget(), TRUE, TRUE, 0);
  gtk_widget_show(web_view->widget());
  auto window = std::make_unique<NativeWindow>(application_.get(), spec.config, pixbuf->get(),
                                               layout, std::move(events));
  // The label is known to be absent here, so this inserts; the box is owned by the window, and the
  // entry keeps only a plain pointer to it.
  auto& entry = windows_[label] =
      BrowserWindow{std::move(web_view), std::move(window), GTK_BOX(layout), nullptr};
  if (menu_bar_) attach_menu_bar(label, entry);
  // Loaded only once the window is known, so hooks that ask about it find it; shown only once the
  // load has begun, so the web engine's processes start while the window is mapped and drawn.
  entry.web_view->load(spec.config.url);
  if (spec.config.visible) entry.window->show();
  return {};
}

void GtkBackend::on_window_destroyed(const std::string& label) {
  // Taken out before the report; it is released when this returns.
  auto gone = windows_.extract(label);
  // A label that is no longer in the map reports nothing, so a window is reported destroyed at
  // most once.
  if (gone.empty()) return;
  report_window_event(label, WindowDestroyed{});
}

void GtkBackend::attach_menu_bar(const std::string& label, BrowserWindow& entry) {
  if (entry.menu_bar) {
    entry.menu_bar->update(*menu_bar_);
  } else {
    // The first bar for this window: plain items go to the host by id, predefined items to
    // `run_predefined` with this window's label.
    entry.menu_bar = std::make_unique<WindowMenuBar>(
        entry.window->get(), entry.layout, *menu_bar_,
        WindowMenuBar::Actions{
            .item_picked =
                [this](const std::string& id) {
                  if (host_ != nullptr) host_->menu_event(id);
                },
            .predefined_picked =
                [this, label](const PredefinedMenuItem& item) { run_predefined(label, item); }});
  }
  // Traced on every attach, first time and update alike.
  trace_menu_bar(label, *entry.menu_bar);
}

void GtkBackend::run_predefined(const std::string& label, const PredefinedMenuItem& item) {
  // Looked up again by label, since the window may have closed after its menu bar was built; a
  // closed window's item does nothing.
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  std::vector<NativeWindow*> windows;
  // Every open window is passed along with the picked one, so the item's action can reach all of
  // them.
  for (auto& [other, entry] : windows_) windows.push_back(entry.window.get());
  run_predefined_item(item, *found->second.window, *found->second.web_view, windows);
}

Result<void> GtkBackend::start_dragging(const std::string& label) {
  const auto found = windows_.find(label);
  if (found == windows_.end()) return fail(fmt::format("Window {} not found", label));
  const auto& press = found->second.web_view->last_button_press();
  // Dragging starts from the web view's last button press; without one there is nothing to begin
  // the move with.
  if (!press) return fail("No mouse button press in the window to drag it with");
  found->second.window->begin_move_drag(*press);
  return {};
}

}  // namespace

std::unique_ptr<Backend> make_backend(const std::string& application_id,
                                      std::vector<std::string> arguments) {
  // Before the application connects to the session bus, which starts GLib's bus thread.
  prepare_engine_for_compositing(use_accelerated_compositing(this_graphics_machine()));
  return std::make_unique<GtkBackend>(application_id, std::move(arguments));
}

}  // namespace brelm::shell::gtk
