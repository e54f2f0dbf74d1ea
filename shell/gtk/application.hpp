#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/error.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/signal_connection.hpp"

namespace brelm::shell::gtk {

// The GtkApplication that runs the loop and makes the program a single instance on the session
// bus: a later launch hands its URLs (or a plain activation) to the running instance and ends.
class Application {
 public:
  struct Events {
    std::function<void()> activated;                       // a launch without URLs
    std::function<void(std::vector<std::string>)> opened;  // a launch with URLs, as given
  };

  // `arguments` is the program's argv (argv[0] first); URLs among them are opened.
  Application(const std::string& application_id, std::vector<std::string> arguments, Events events);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  GtkApplication* get() const { return application_.get(); }
  const std::string& id() const { return id_; }

  // Blocks until `quit`; a launch that handed itself to a running instance returns at once.
  void run();
  void quit();
  // Starts executable() again as a new process with no arguments but its path (see relaunch()),
  // handing it this instance's part as the single instance.
  void relaunch(std::function<void(Result<void>)> started);
  // The program's executable as it was named at start. /proc/self/exe follows the running file
  // when an update moves it aside, so the name is read once, before any update can run.
  const std::filesystem::path& executable() const { return executable_; }

  // The session bus the application is registered on, or null without one.
  GDBusConnection* bus() const;

 private:
  static void on_startup(GApplication* application, gpointer self);
  static void on_activate(GApplication* application, gpointer self);
  static void on_open(GApplication* application, GFile** files, gint count, gchar* hint,
                      gpointer self);

  std::string id_;
  std::vector<std::string> arguments_;
  std::filesystem::path executable_;
  Events events_;
  GObjectPtr<GDBusConnection> session_bus_;  // none without a session bus
  GObjectPtr<GtkApplication> application_;
  SignalConnection startup_;
  SignalConnection activate_;
  SignalConnection open_;
  bool held_ = false;
};

}  // namespace brelm::shell::gtk
