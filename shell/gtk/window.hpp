#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <vector>

#include "shell/backend.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/signal_connection.hpp"

namespace brelm::shell::gtk {

// A mouse button press, kept to start a window move from the page.
struct ButtonPress {
  guint button = 0;
  int root_x = 0;
  int root_y = 0;
  guint32 time = 0;
};

// The work areas of the monitors of the default display, the primary first.
std::vector<Backend::WorkArea> monitor_work_areas();

// One top-level window of the application and the events the program hears from it.
class NativeWindow {
 public:
  struct Events {
    std::function<bool()> close_requested;            // true: the window may close
    std::function<void(const WindowEvent&)> changed;  // resized, moved, focused
    std::function<void()> destroyed;
  };

  // Puts `content` (the web view) in a new window built from `config`, not shown yet; `icon` may
  // be null.
  NativeWindow(GtkApplication* application, const WindowConfig& config, GdkPixbuf* icon,
               GtkWidget* content, Events events);
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  // Destroys the window without reporting it.
  ~NativeWindow();

  GtkWindow* get() const { return window_.get(); }

  void show();
  void hide();
  void present();
  void unminimize();
  void set_fullscreen(bool fullscreen);
  bool is_fullscreen() const { return fullscreen_; }
  bool is_visible() const;
  void toggle_maximize();
  void begin_move_drag(const ButtonPress& press);
  Backend::Geometry geometry() const;
  void set_geometry(const Backend::Geometry& geometry);
  // Destroys the window; `destroyed` reports it.
  void destroy();

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEventFocus* event, gpointer self);
  static gboolean on_focus_out(GtkWidget* widget, GdkEventFocus* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  void report(const WindowEvent& event) const;

  GObjectPtr<GtkWindow> window_;
  Events events_;
  bool fullscreen_ = false;
  bool destroyed_ = false;
  int width_ = 0;
  int height_ = 0;
  std::optional<std::pair<int, int>> position_;
  SignalConnection delete_;
  SignalConnection configure_;
  SignalConnection window_state_;
  SignalConnection focus_in_;
  SignalConnection focus_out_;
  SignalConnection destroy_;
};

}  // namespace brelm::shell::gtk
