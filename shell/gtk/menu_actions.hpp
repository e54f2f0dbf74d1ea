#pragma once

#include <vector>

#include "shell/gtk/web_view.hpp"
#include "shell/gtk/window.hpp"
#include "shell/menu.hpp"

namespace brelm::shell::gtk {

// Does what a predefined menu item stands for, in GTK terms. `window` and `web_view` are those of
// the window whose menu bar holds the item; `windows` are all of the application's windows.
void run_predefined_item(const PredefinedMenuItem& item, NativeWindow& window, WebView& web_view,
                         const std::vector<NativeWindow*>& windows);

}  // namespace brelm::shell::gtk
