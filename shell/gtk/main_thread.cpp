#include "shell/gtk/main_thread.hpp"

#include <glib.h>

#include <memory>
#include <utility>

namespace brelm::shell::gtk {

namespace {

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void MainThread::post(std::function<void()> work) const {
  if (is_current()) {
    work();
    return;
  }
  // Not g_main_context_invoke: when the main thread is between iterations (before the loop starts,
  // or while a handler runs outside it) another thread can acquire the default context, and
  // g_main_context_invoke would then run the work on that other thread. Attaching a source is
  // thread-safe and always runs on the thread iterating the context.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, new std::function<void()>(std::move(work)),
                        delete_posted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace brelm::shell::gtk
