/*
 * Builds and drives one window's WebKit view. make_view assembles a content manager with the
 * bridge script and the spec's init scripts, settings taken from the window config, and the view
 * itself. The WebView constructor then attaches the bridge, the navigation policy and two signal
 * handlers. Load events are reported with the parsed address, and the latest button press is kept
 * for later window drags.
 */
#include "shell/gtk/web_view.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "shell/gtk/compositing.hpp"
#include "shell/gtk/print.hpp"

namespace brelm::shell::gtk {

namespace {

struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};

// Top frame only, before any script of the page.
void add_page_script(WebKitUserContentManager* manager, const std::string& source) {
  // Our reference is released at scope end through webkit_user_script_unref, after the manager has
  // been given the script.
  std::unique_ptr<WebKitUserScript, UserScriptUnref> script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

GObjectPtr<WebKitUserContentManager> page_scripts(const WindowSpec& spec) {
  auto manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The bridge script is added first, so it is injected ahead of every init script of the spec,
  // and those follow in the spec's order.
  add_page_script(manager.get(), bridge_script(spec.invoke_key));
  for (const auto& script : spec.init_scripts) add_page_script(manager.get(), script);
  return manager;
}

GObjectPtr<WebKitSettings> settings_for(const WindowConfig& config) {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Every window.open() reaches the new-window hook, which decides; no popup is ever made here, so
  // the engine's popup blocker has nothing left to guard.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
  if (config.user_agent) webkit_settings_set_user_agent(settings.get(), config.user_agent->c_str());
  // Acceleration is all or nothing for the view, chosen once from what use_accelerated_compositing
  // says about this machine.
  webkit_settings_set_hardware_acceleration_policy(
      settings.get(), use_accelerated_compositing(this_graphics_machine())
                          ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                          : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

GObjectPtr<WebKitWebView> make_view(WebKitWebContext* context, const WindowSpec& spec) {
  auto manager = page_scripts(spec);
  auto settings = settings_for(spec.config);
  // An incognito view keeps its website data in memory; every other view shares the context's
  // persistent store.
  auto view = GObjectPtr<WebKitWebView>::sink(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager.get(),
      "settings", settings.get(), "is-ephemeral", spec.config.incognito ? TRUE : FALSE, nullptr)));
  if (spec.config.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view.get(), &clear);
  }
  // Without a drop target the view takes no dropped files (nor any other drop).
  if (!spec.config.drag_drop_enabled) gtk_drag_dest_unset(GTK_WIDGET(view.get()));
  return view;
}

}  // namespace

std::string app_page_address(const AppPage& page) {
  std::string_view path = page.path;
  if (path.starts_with('/')) path.remove_prefix(1);
  return fmt::format("{}://{}/{}", kAppScheme, kAppHost, path);
}

// Members are built in declaration order, with view_ first, so the bridge, the policy and the
// signal connections all receive a live view. The connections are handed this, so a WebView must
// stay at one address; copying is deleted and no move is declared.
WebView::WebView(WebKitWebContext* context, const WindowSpec& spec, MainThread main_thread,
                 Bridge::CallSink calls)
    : view_(make_view(context, spec)),
      on_page_load_(spec.on_page_load),
      on_download_(spec.on_download),
      bridge_(view_.get(), spec.config.label, main_thread, std::move(calls)),
      policy_(view_.get(),
              {.on_navigation = spec.on_navigation, .on_new_window = spec.on_new_window}),
      load_changed_(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this),
      button_press_(view_.get(), "button-press-event", G_CALLBACK(on_button_press), this) {}

void WebView::load(const WindowUrl& start) {
  // App pages load their scheme address directly; any other URL goes through navigate.
  if (const auto* page = std::get_if<AppPage>(&start)) {
    webkit_web_view_load_uri(view_.get(), app_page_address(*page).c_str());
  } else {
    navigate(std::get<url::Url>(start));
  }
}

void WebView::eval(const std::string& script) {
  // The length is passed explicitly. With no callback given, the script's result and any error are
  // ignored.
  webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void WebView::navigate(const url::Url& address) {
  webkit_web_view_load_uri(view_.get(), std::string(address.href()).c_str());
}

void WebView::reload() {
  webkit_web_view_reload(view_.get());
}

void WebView::set_zoom(double factor) {
  webkit_web_view_set_zoom_level(view_.get(), factor);
}

void WebView::print(GtkWindow* parent) {
  open_print_dialog_later(view_.get(), parent);
}

Result<url::Url> WebView::current_url() const {
  const char* address = webkit_web_view_get_uri(view_.get());
  // WebKit has no address before the first load, so asking too early fails rather than yielding an
  // empty URL.
  if (address == nullptr) return fail("The web view has no address yet");
  auto parsed = url::Url::parse(address);
  if (!parsed) return fail(fmt::format("The web view's address {} is not a valid URL", address));
  return std::move(*parsed);
}

void WebView::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent load_event, gpointer self) {
  const auto& view = *static_cast<WebView*>(self);
  PageLoadPhase phase;
  switch (load_event) {
    case WEBKIT_LOAD_STARTED:
      phase = PageLoadPhase::Started;
      break;
    case WEBKIT_LOAD_FINISHED:
      phase = PageLoadPhase::Finished;
      break;
    default:
      return;
  }
  if (!view.on_page_load_) return;
  const char* address = webkit_web_view_get_uri(web_view);
  // A missing address is parsed as an empty string. Any address that fails to parse drops the
  // event instead of reporting it without a URL.
  auto parsed = url::Url::parse(address != nullptr ? address : "");
  if (!parsed) return;
  view.on_page_load_(PageLoadEvent{.phase = phase, .url = std::move(*parsed)});
}

gboolean WebView::on_button_press(GtkWidget* /*widget*/, GdkEventButton* event, gpointer self) {
  // Presses of every button are recorded, with root coordinates truncated to whole pixels, so
  // begin_move_drag can reuse the button, position and time.
  static_cast<WebView*>(self)->last_press_ = ButtonPress{
      .button = event->button,
      .root_x = static_cast<int>(event->x_root),
      .root_y = static_cast<int>(event->y_root),
      .time = event->time,
  };
  return FALSE;
}

}  // namespace brelm::shell::gtk
