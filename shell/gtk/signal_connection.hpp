#pragma once

#include <glib-object.h>

#include "shell/gtk/gobject_ptr.hpp"

namespace brelm::shell::gtk {

// One signal handler, disconnected when its owner drops it. It keeps the instance alive so the
// disconnection never touches a freed object; an instance that already dropped its handlers while
// being disposed is left alone.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data);
  SignalConnection(SignalConnection&& other) noexcept;
  SignalConnection& operator=(SignalConnection&& other) noexcept;
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { disconnect(); }

  void disconnect();

 private:
  GObjectPtr<GObject> instance_;
  gulong id_ = 0;
};

}  // namespace brelm::shell::gtk
