#pragma once

#include <functional>
#include <thread>

namespace brelm::shell::gtk {

// The thread that runs GTK and the GLib default main context, and the way other threads hand it
// work. Copyable: it is only the thread's identity.
class MainThread {
 public:
  // The calling thread becomes the main thread.
  MainThread() : id_(std::this_thread::get_id()) {}

  bool is_current() const { return std::this_thread::get_id() == id_; }

  // Runs `work` at once on the main thread; from any other thread, queues it on the default main
  // context, where the main thread runs it on its next iteration.
  void post(std::function<void()> work) const;

 private:
  std::thread::id id_;
};

}  // namespace brelm::shell::gtk
