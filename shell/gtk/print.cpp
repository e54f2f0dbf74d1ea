/*
 * Defers WebKit's print dialog to an idle callback: a heap request holds a fresh print operation
 * and a retained parent window until the idle source has run the dialog once.
 */
#include "shell/gtk/print.hpp"

#include "shell/gtk/gobject_ptr.hpp"

namespace brelm::shell::gtk {

namespace {

struct PrintRequest {
  GObjectPtr<WebKitPrintOperation> operation;
  GObjectPtr<GtkWindow> parent;
};

gboolean run_print_dialog(gpointer data) {
  auto& request = *static_cast<PrintRequest*>(data);
  webkit_print_operation_run_dialog(request.operation.get(), request.parent.get());
  // Removing the source makes GLib call delete_request, which frees the request and drops both of
  // its references.
  return G_SOURCE_REMOVE;
}

void delete_request(gpointer data) {
  delete static_cast<PrintRequest*>(data);
}

}  // namespace

void open_print_dialog_later(WebKitWebView* web_view, GtkWindow* parent) {
  auto* request = new PrintRequest{
      GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(web_view)),
      GObjectPtr<GtkWindow>::retain(parent)};
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_print_dialog, request, delete_request);
}

}  // namespace brelm::shell::gtk
