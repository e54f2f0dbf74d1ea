/*
 * Wraps a GtkApplicationWindow for the shell. The constructor applies a WindowConfig, connects the
 * window's event handlers and adds the content widget. The handlers turn GTK events into
 * WindowEvent reports through events_. width_, height_ and position_ cache the last size and
 * position, so only real changes are reported. destroyed_ records that GTK has destroyed the
 * widget, so later calls do not destroy it twice. monitor_work_areas lists each monitor's work
 * area.
 */
#include "shell/gtk/window.hpp"

#include <climits>
#include <cmath>
#include <utility>

namespace brelm::shell::gtk {

namespace {

int pixels(double logical) {
  // Rounds half away from zero, so 799.5 becomes 800 and -0.5 becomes -1.
  return static_cast<int>(std::lround(logical));
}

void apply_size_limits(GtkWindow* window, const WindowConfig& config) {
  GdkGeometry limits{};
  int mask = 0;
  // When only one minimum is set, the other becomes 0, so min_width 300 alone yields a minimum of
  // 300 by 0.
  if (config.min_width || config.min_height) {
    limits.min_width = pixels(config.min_width.value_or(0));
    limits.min_height = pixels(config.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    // Once the hint is set both maxima apply, so an unset one becomes INT_MAX / 2, large enough
    // not to constrain that side.
    limits.max_width = config.max_width ? pixels(*config.max_width) : INT_MAX / 2;
    limits.max_height = config.max_height ? pixels(*config.max_height) : INT_MAX / 2;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &limits, static_cast<GdkWindowHints>(mask));
  }
}

void make_transparent(GtkWindow* window) {
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
  // Without an RGBA visual the window keeps its default visual and is only made app-paintable.
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
    gtk_widget_set_visual(GTK_WIDGET(window), visual);
  }
  gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
}

}  // namespace

std::vector<Backend::WorkArea> monitor_work_areas() {
  std::vector<Backend::WorkArea> areas;
  GdkDisplay* display = gdk_display_get_default();
  // With no default display the list is empty.
  if (display == nullptr) return areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const auto add = [&areas](GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    areas.push_back({.x = area.x, .y = area.y, .width = area.width, .height = area.height});
  };
  // The primary monitor comes first, and the loop skips it so it is listed only once. Without a
  // primary, the monitors stay in display order.
  if (primary != nullptr) add(primary);
  for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, index);
    if (monitor != primary) add(monitor);
  }
  return areas;
}

NativeWindow::NativeWindow(GtkApplication* application, const WindowConfig& config, GdkPixbuf* icon,
                           GtkWidget* content, Events events)
    : window_(GObjectPtr<GtkWindow>::retain(GTK_WINDOW(gtk_application_window_new(application)))),
      events_(std::move(events)),
      width_(pixels(config.width)),
      height_(pixels(config.height)) {
  GtkWindow* window = window_.get();
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, width_, height_);
  apply_size_limits(window, config);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.position)
    gtk_window_move(window, pixels(config.position->x), pixels(config.position->y));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_focus_on_map(window, config.focus);
  if (config.transparent) make_transparent(window);
  if (icon != nullptr) gtk_window_set_icon(window, icon);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);

  delete_ = SignalConnection(window, "delete-event", G_CALLBACK(on_delete), this);
  configure_ = SignalConnection(window, "configure-event", G_CALLBACK(on_configure), this);
  window_state_ = SignalConnection(window, "window-state-event", G_CALLBACK(on_window_state), this);
  focus_in_ = SignalConnection(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
  focus_out_ = SignalConnection(window, "focus-out-event", G_CALLBACK(on_focus_out), this);
  destroy_ = SignalConnection(window, "destroy", G_CALLBACK(on_destroy), this);

  gtk_container_add(GTK_CONTAINER(window), content);
  gtk_widget_show(content);
}

NativeWindow::~NativeWindow() {
  // Handlers are disconnected first, so destroying the widget below runs none of them on a
  // half-destroyed object.
  delete_.disconnect();
  configure_.disconnect();
  window_state_.disconnect();
  focus_in_.disconnect();
  focus_out_.disconnect();
  destroy_.disconnect();
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void NativeWindow::show() {
  gtk_widget_show(GTK_WIDGET(window_.get()));
}
void NativeWindow::hide() {
  gtk_widget_hide(GTK_WIDGET(window_.get()));
}
void NativeWindow::present() {
  gtk_window_present(window_.get());
}
void NativeWindow::unminimize() {
  gtk_window_deiconify(window_.get());
}
bool NativeWindow::is_visible() const {
  return gtk_widget_get_visible(GTK_WIDGET(window_.get()));
}
void NativeWindow::destroy() {
  // destroyed_ is set by on_destroy, so a second call, or a call after the user closed the window,
  // does nothing.
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void NativeWindow::set_fullscreen(bool fullscreen) {
  if (fullscreen) {
    gtk_window_fullscreen(window_.get());
  } else {
    gtk_window_unfullscreen(window_.get());
  }
}

void NativeWindow::toggle_maximize() {
  if (gtk_window_is_maximized(window_.get())) {
    gtk_window_unmaximize(window_.get());
  } else {
    gtk_window_maximize(window_.get());
  }
}

void NativeWindow::begin_move_drag(const ButtonPress& press) {
  gtk_window_begin_move_drag(window_.get(), static_cast<gint>(press.button), press.root_x,
                             press.root_y, press.time);
}

Backend::Geometry NativeWindow::geometry() const {
  Backend::Geometry geometry;
  // Size and position are GTK's cached values. Fullscreen comes from the last window-state event,
  // so it lags a request until that event arrives.
  gtk_window_get_size(window_.get(), &geometry.width, &geometry.height);
  gtk_window_get_position(window_.get(), &geometry.x, &geometry.y);
  geometry.maximized = gtk_window_is_maximized(window_.get());
  geometry.fullscreen = fullscreen_;
  geometry.visible = is_visible();
  geometry.decorated = gtk_window_get_decorated(window_.get());
  return geometry;
}

void NativeWindow::set_geometry(const Backend::Geometry& geometry) {
  GtkWindow* window = window_.get();
  gtk_window_set_decorated(window, geometry.decorated);
  // A zero or negative size skips the resize, but the position is still applied.
  if (geometry.width > 0 && geometry.height > 0) {
    gtk_window_resize(window, geometry.width, geometry.height);
  }
  gtk_window_move(window, geometry.x, geometry.y);
  // Each state is set explicitly either way, so applying a stored geometry also clears states it
  // does not hold.
  if (geometry.maximized) {
    gtk_window_maximize(window);
  } else {
    gtk_window_unmaximize(window);
  }
  set_fullscreen(geometry.fullscreen);
  if (geometry.visible) {
    show();
  } else {
    hide();
  }
}

void NativeWindow::report(const WindowEvent& event) const {
  if (events_.changed) events_.changed(event);
}

gboolean NativeWindow::on_delete(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) {
  auto& window = *static_cast<NativeWindow*>(self);
  // A close_requested hook that returns false keeps the window open. With no hook, or with a true
  // answer, the widget is destroyed here. Returning TRUE stops GTK's default delete handling in
  // both cases.
  if (window.events_.close_requested && !window.events_.close_requested()) return TRUE;
  gtk_widget_destroy(widget);
  return TRUE;
}

gboolean NativeWindow::on_configure(GtkWidget* /*widget*/, GdkEventConfigure* event,
                                    gpointer self) {
  auto& window = *static_cast<NativeWindow*>(self);
  // A resize is reported only when the size differs from the last one seen, so repeated configure
  // events at 800 by 600 report nothing new.
  if (event->width != window.width_ || event->height != window.height_) {
    window.width_ = event->width;
    window.height_ = event->height;
    window.report(WindowResized{.width = event->width, .height = event->height});
  }
  const std::pair position{event->x, event->y};
  if (window.position_ != position) {
    // The first position is where the window appeared, not a move.
    const bool moved = window.position_.has_value();
    window.position_ = position;
    if (moved) window.report(WindowMoved{.x = event->x, .y = event->y});
  }
  return FALSE;
}

gboolean NativeWindow::on_window_state(GtkWidget* /*widget*/, GdkEventWindowState* event,
                                       gpointer self) {
  auto& window = *static_cast<NativeWindow*>(self);
  // Only full screen is tracked here; maximized state is read from GTK when geometry() is asked.
  const bool fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (fullscreen != window.fullscreen_) {
    window.fullscreen_ = fullscreen;
    // Entering or leaving full screen resizes the window; listeners hear it even when the
    // window manager's configure arrives later or reports the same size.
    int width = 0;
    int height = 0;
    gtk_window_get_size(window.window_.get(), &width, &height);
    window.report(WindowResized{.width = width, .height = height});
  }
  return FALSE;
}

gboolean NativeWindow::on_focus_in(GtkWidget* /*widget*/, GdkEventFocus* /*event*/, gpointer self) {
  static_cast<NativeWindow*>(self)->report(WindowFocused{.focused = true});
  return FALSE;
}

gboolean NativeWindow::on_focus_out(GtkWidget* /*widget*/, GdkEventFocus* /*event*/,
                                    gpointer self) {
  static_cast<NativeWindow*>(self)->report(WindowFocused{.focused = false});
  return FALSE;
}

void NativeWindow::on_destroy(GtkWidget* /*widget*/, gpointer self) {
  auto& window = *static_cast<NativeWindow*>(self);
  // Set before the listener runs, so destroy() and the destructor, if called from the listener, do
  // not destroy the widget again.
  window.destroyed_ = true;
  // From a local copy: the listener may end this window object.
  const auto destroyed = window.events_.destroyed;
  if (destroyed) destroyed();
}

}  // namespace brelm::shell::gtk
