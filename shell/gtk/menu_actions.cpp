#include "shell/gtk/menu_actions.hpp"

namespace brelm::shell::gtk {

namespace {

void show_about_dialog(GtkWindow* parent, const AboutData& about) {
  // The dialog owns itself: any answer (close, Escape) destroys it.
  GtkWidget* dialog = gtk_about_dialog_new();
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dialog), about.name.c_str());
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dialog), about.version.c_str());
  if (about.copyright) {
    gtk_about_dialog_set_copyright(GTK_ABOUT_DIALOG(dialog), about.copyright->c_str());
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// Hidden windows stay hidden: the program hides a window on purpose (closing `main` only hides
// it), and only what the menu itself minimized comes back.
void raise_visible_windows(const std::vector<NativeWindow*>& windows) {
  for (NativeWindow* each : windows) {
    if (each->is_visible()) each->present();
  }
}

}  // namespace

void run_predefined_item(const PredefinedMenuItem& item, NativeWindow& window, WebView& web_view,
                         const std::vector<NativeWindow*>& windows) {
  switch (item.item) {
    case PredefinedItem::About:
      show_about_dialog(window.get(), item.about.value_or(AboutData{}));
      break;
    // Hiding an application has no Linux counterpart; minimizing all of its windows is the
    // closest, and Show All brings them back.
    case PredefinedItem::Hide:
      for (NativeWindow* each : windows) gtk_window_iconify(each->get());
      break;
    case PredefinedItem::ShowAll:
    case PredefinedItem::BringAllToFront:
      raise_visible_windows(windows);
      break;
    case PredefinedItem::Undo:
      webkit_web_view_execute_editing_command(web_view.get(), WEBKIT_EDITING_COMMAND_UNDO);
      break;
    case PredefinedItem::Redo:
      webkit_web_view_execute_editing_command(web_view.get(), WEBKIT_EDITING_COMMAND_REDO);
      break;
    case PredefinedItem::Cut:
      webkit_web_view_execute_editing_command(web_view.get(), WEBKIT_EDITING_COMMAND_CUT);
      break;
    case PredefinedItem::Copy:
      webkit_web_view_execute_editing_command(web_view.get(), WEBKIT_EDITING_COMMAND_COPY);
      break;
    case PredefinedItem::Paste:
      webkit_web_view_execute_editing_command(web_view.get(), WEBKIT_EDITING_COMMAND_PASTE);
      break;
    case PredefinedItem::SelectAll:
      webkit_web_view_execute_editing_command(web_view.get(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case PredefinedItem::Minimize:
      gtk_window_iconify(window.get());
      break;
    case PredefinedItem::Maximize:
      window.toggle_maximize();
      break;
    case PredefinedItem::Fullscreen:
      window.set_fullscreen(!window.is_fullscreen());
      break;
    // As the window's own close button: the program's close listener decides.
    case PredefinedItem::CloseWindow:
      gtk_window_close(window.get());
      break;
    // Greyed out on this platform (see menu_bar.cpp).
    case PredefinedItem::Services:
    case PredefinedItem::HideOthers:
      break;
  }
}

}  // namespace brelm::shell::gtk
