/*
 * Owns one GObject signal handler by its id, together with a reference to the instance it is
 * connected on. Moves hand both over and leave the source at id zero, so only one object ever
 * disconnects a given handler.
 */
#include "shell/gtk/signal_connection.hpp"

#include <utility>

namespace brelm::shell::gtk {

SignalConnection::SignalConnection(gpointer instance, const char* signal, GCallback handler,
                                   gpointer data)
    : instance_(GObjectPtr<GObject>::retain(G_OBJECT(instance))),
      id_(g_signal_connect(instance, signal, handler, data)) {}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept
    : instance_(std::move(other.instance_)), id_(std::exchange(other.id_, 0)) {}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
  if (this != &other) {
    // The current handler is dropped before the other's is taken, so assigning over a live
    // connection never leaves the old handler attached.
    disconnect();
    instance_ = std::move(other.instance_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void SignalConnection::disconnect() {
  if (instance_ && id_ != 0 && g_signal_handler_is_connected(instance_.get(), id_)) {
    g_signal_handler_disconnect(instance_.get(), id_);
  }
  // Both fields are cleared even when nothing was connected, so a later call from the destructor
  // does nothing.
  id_ = 0;
  instance_.reset();
}

}  // namespace brelm::shell::gtk
