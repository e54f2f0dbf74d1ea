#include "shell/gtk/application.hpp"

#include <cstdio>
#include <system_error>
#include <utility>

#include "shell/gtk/glib_memory.hpp"
#include "shell/gtk/relaunch.hpp"

namespace brelm::shell::gtk {

namespace {

// The shared session bus connection, or none. Kept, GApplication registers on this same
// connection instead of opening, authenticating and greeting a second one (a few milliseconds of
// every start).
GObjectPtr<GDBusConnection> shared_session_bus() {
  return GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
}

GApplicationFlags flags_for_this_session(const std::string& application_id, bool has_bus) {
  auto flags = G_APPLICATION_HANDLES_OPEN;
  // Uniqueness is arranged over the session bus. Without one (a bare console, some containers)
  // the program still has to start: it runs as a lone instance, and a second launch starts a
  // second program instead of reaching this one.
  if (!has_bus) {
    std::fprintf(stderr, "No D-Bus session bus: %s runs without single-instance handling\n",
                 application_id.c_str());
    flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
  }
  return flags;
}

std::filesystem::path running_executable() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace

Application::Application(const std::string& application_id, std::vector<std::string> arguments,
                         Events events)
    : id_(application_id),
      arguments_(std::move(arguments)),
      executable_(running_executable()),
      events_(std::move(events)) {
  const bool valid_id = g_application_id_is_valid(id_.c_str());
  if (!valid_id) {
    std::fprintf(stderr, "%s is not a valid application id: single-instance handling is off\n",
                 id_.c_str());
  }
  if (arguments_.empty()) arguments_.emplace_back("brelm");
  session_bus_ = shared_session_bus();
  application_ = GObjectPtr<GtkApplication>::adopt(
      gtk_application_new(valid_id ? id_.c_str() : nullptr,
                          flags_for_this_session(id_, static_cast<bool>(session_bus_))));
  // The program ships no resources under its id's path. Without a base path GTK does not look
  // for them, and does not load the icon theme at start-up to add their icons to it (some 10 ms
  // before the window could open); widgets that show themed icons load it when they need it.
  g_application_set_resource_base_path(G_APPLICATION(application_.get()), nullptr);
  startup_ = SignalConnection(application_.get(), "startup", G_CALLBACK(on_startup), this);
  activate_ = SignalConnection(application_.get(), "activate", G_CALLBACK(on_activate), this);
  open_ = SignalConnection(application_.get(), "open", G_CALLBACK(on_open), this);
}

Application::~Application() {
  if (held_) g_application_release(G_APPLICATION(application_.get()));
}

void Application::run() {
  std::vector<char*> argv;
  for (auto& argument : arguments_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  g_application_run(G_APPLICATION(application_.get()), static_cast<int>(argv.size() - 1),
                    argv.data());
}

void Application::quit() {
  g_application_quit(G_APPLICATION(application_.get()));
}

GDBusConnection* Application::bus() const {
  // Once the loop has ended the application is no longer registered, and has no bus.
  GApplication* application = G_APPLICATION(application_.get());
  if (!g_application_get_is_registered(application)) return nullptr;
  return g_application_get_dbus_connection(application);
}

void Application::relaunch(std::function<void(Result<void>)> started) {
  gtk::relaunch(executable_, bus(), id_, std::move(started));
}

void Application::on_startup(GApplication* application, gpointer self) {
  // Hidden windows must not end the program, so the primary instance keeps itself alive until
  // quit. Only the primary instance starts up; a launch handed to it never does.
  g_application_hold(application);
  static_cast<Application*>(self)->held_ = true;
}

void Application::on_activate(GApplication* /*application*/, gpointer self) {
  auto& app = *static_cast<Application*>(self);
  if (app.events_.activated) app.events_.activated();
}

void Application::on_open(GApplication* /*application*/, GFile** files, gint count, gchar* /*hint*/,
                          gpointer self) {
  auto& app = *static_cast<Application*>(self);
  std::vector<std::string> uris;
  for (gint i = 0; i < count; ++i) {
    GCharPtr uri(g_file_get_uri(files[i]));
    if (uri) uris.emplace_back(uri.get());
  }
  if (app.events_.opened) app.events_.opened(std::move(uris));
}

}  // namespace brelm::shell::gtk
