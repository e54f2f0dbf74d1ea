// A GTK module that the end-to-end tests load into the real program (GTK_MODULES). It tells the
// test's observer server, on the 127.0.0.1 port in BRELM_E2E_OBSERVER, what the program shows that
// no page can report by itself: the address of every page load a web view finishes, posted to
// /loaded (the offline screen is a data: page that reaches no server); the title of every window
// that comes on screen, posted to /mapped (the print dialog), and of every window the program
// hides, posted to /hidden (the window manager can take a window off the screen too, and that is
// not the program hiding it); and the address of every page whose
// printing the web engine starts on its own rather than at the program's request, posted to
// /engine-print. Each post is answered before the program goes on, so the test sees them in the
// order they happened.
#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/file/unique_fd.hpp"

namespace {

std::uint16_t observer_port = 0;

void post(std::string_view path, std::string_view body) {
  const brelm::file::UniqueFd connection(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in observer{};
  observer.sin_family = AF_INET;
  observer.sin_port = htons(observer_port);
  observer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!connection.valid() ||
      ::connect(connection.get(), reinterpret_cast<sockaddr*>(&observer), sizeof observer) != 0) {
    return;
  }
  std::string request = "POST " + std::string(path) + " HTTP/1.1\r\nHost: observer\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  request += body;
  for (std::string_view unsent = request; !unsent.empty();) {
    const auto sent = ::send(connection.get(), unsent.data(), unsent.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    unsent.remove_prefix(static_cast<std::size_t>(sent));
  }
  char answer[512];
  while (::recv(connection.get(), answer, sizeof answer, 0) > 0) {
  }
}

gboolean on_load_changed(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                         gpointer /*unused*/) {
  if (g_value_get_enum(&values[1]) == WEBKIT_LOAD_FINISHED) {
    const char* address = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(g_value_get_object(&values[0])));
    post("/loaded", address != nullptr ? address : "");
  }
  return TRUE;  // keeps the hook
}

gboolean on_engine_print(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                         gpointer /*unused*/) {
  const char* address = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(g_value_get_object(&values[0])));
  post("/engine-print", address != nullptr ? address : "");
  return TRUE;
}

// Hooked to GtkWidget's "map" or "hide" with the path to post windows' titles to.
gboolean on_window_signal(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                          gpointer path) {
  auto* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (GTK_IS_WINDOW(widget)) {
    const char* title = gtk_window_get_title(GTK_WINDOW(widget));
    post(static_cast<const char*>(path), title != nullptr ? title : "");
  }
  return TRUE;
}

}  // namespace

// GTK calls this when it loads the module.
extern "C" G_MODULE_EXPORT void gtk_module_init(gint* argc, gchar*** argv);

extern "C" G_MODULE_EXPORT void gtk_module_init(gint* /*argc*/, gchar*** /*argv*/) {
  // The processes the program starts, the web engine's among them, do not load it again.
  g_unsetenv("GTK_MODULES");
  const char* port = g_getenv("BRELM_E2E_OBSERVER");
  if (port == nullptr) return;
  observer_port = static_cast<std::uint16_t>(std::strtoul(port, nullptr, 10));
  g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);  // its signals exist once its class does
  g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0,
                             on_load_changed, nullptr, nullptr);
  g_signal_add_emission_hook(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW), 0, on_engine_print,
                             nullptr, nullptr);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_window_signal,
                             const_cast<char*>("/mapped"), nullptr);
  g_signal_add_emission_hook(g_signal_lookup("hide", GTK_TYPE_WIDGET), 0, on_window_signal,
                             const_cast<char*>("/hidden"), nullptr);
}
