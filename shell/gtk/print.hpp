#pragma once

#include <webkit2/webkit2.h>

namespace brelm::shell::gtk {

// Opens the print dialog for the page of `web_view` over `parent` on the next loop iteration.
// WebKit's print dialog runs a nested loop until the user closes it; deferring it lets the caller
// (a page command) return at once instead of waiting on the user.
void open_print_dialog_later(WebKitWebView* web_view, GtkWindow* parent);

}  // namespace brelm::shell::gtk
