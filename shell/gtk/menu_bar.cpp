#include "shell/gtk/menu_bar.hpp"

#include <utility>

namespace brelm::shell::gtk {

namespace {

// Cmd and CmdOrCtrl become Control: Linux desktops keep the Super key (the nearest thing to Cmd)
// for the system's own shortcuts, and Control is what their applications use.
GdkModifierType modifiers_of(const Accelerator& accelerator) {
  int modifiers = 0;
  if (accelerator.cmd || accelerator.ctrl || accelerator.cmd_or_ctrl) modifiers |= GDK_CONTROL_MASK;
  if (accelerator.alt) modifiers |= GDK_MOD1_MASK;
  if (accelerator.shift) modifiers |= GDK_SHIFT_MASK;
  return static_cast<GdkModifierType>(modifiers);
}

guint keyval_of(const Accelerator& accelerator) {
  // Every key an accelerator may hold is ASCII, whose keyvals are the characters themselves;
  // GTK matches letters by their lower-case keyval.
  return gdk_keyval_to_lower(
      gdk_unicode_to_keyval(static_cast<guint32>(static_cast<unsigned char>(accelerator.key))));
}

// Items that have nothing to do on this platform are shown greyed out rather than left out, so a
// bar reads the same everywhere.
bool has_work_here(PredefinedItem item) {
  // No Linux desktop offers system-wide services to an application, and an application cannot
  // hide the windows of others.
  return item != PredefinedItem::Services && item != PredefinedItem::HideOthers;
}

}  // namespace

WindowMenuBar::WindowMenuBar(GtkWindow* window, GtkBox* layout, const MenuBar& bar, Actions actions)
    : window_(GObjectPtr<GtkWindow>::retain(window)),
      accelerators_(GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new())),
      bar_(GObjectPtr<GtkWidget>::sink(gtk_menu_bar_new())),
      actions_(std::move(actions)) {
  // The Window and Help roles mean nothing to GTK (no window list, no help search), so those
  // menus show as ordinary ones.
  for (const Submenu& submenu : bar.menus) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar_.get()), make_submenu(submenu));
  }
  gtk_window_add_accel_group(window, accelerators_.get());
  gtk_box_pack_start(layout, bar_.get(), FALSE, FALSE, 0);
  gtk_widget_show_all(bar_.get());
}

WindowMenuBar::~WindowMenuBar() {
  activations_.clear();
  gtk_widget_destroy(bar_.get());
  // A window that GTK already destroyed may have let go of its groups by itself.
  GSList* groups = gtk_accel_groups_from_object(G_OBJECT(window_.get()));
  if (g_slist_find(groups, accelerators_.get()) != nullptr) {
    gtk_window_remove_accel_group(window_.get(), accelerators_.get());
  }
}

GtkWidget* WindowMenuBar::make_submenu(const Submenu& submenu) {
  GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
  GtkWidget* menu = gtk_menu_new();
  for (const MenuEntry& entry : submenu.items) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), make_item(entry));
  }
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
  gtk_widget_set_sensitive(title, submenu.enabled);
  return title;
}

GtkWidget* WindowMenuBar::make_item(const MenuEntry& entry) {
  if (std::holds_alternative<MenuSeparator>(entry)) return gtk_separator_menu_item_new();

  if (const auto* plain = std::get_if<MenuItem>(&entry)) {
    GtkWidget* item = gtk_menu_item_new_with_label(plain->title.c_str());
    gtk_widget_set_sensitive(item, plain->enabled);
    Pick* pick = report_picks(item, entry);
    if (plain->accelerator) {
      add_shortcut(item, *plain->accelerator, plain->enabled ? pick : nullptr);
    }
    return item;
  }

  const auto& predefined = std::get<PredefinedMenuItem>(entry);
  GtkWidget* item = gtk_menu_item_new_with_label(predefined.title.value_or("").c_str());
  if (predefined.item == PredefinedItem::Services) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), gtk_menu_new());
  }
  if (has_work_here(predefined.item)) {
    report_picks(item, entry);
  } else {
    gtk_widget_set_sensitive(item, FALSE);
  }
  return item;
}

WindowMenuBar::Pick* WindowMenuBar::report_picks(GtkWidget* item, MenuEntry entry) {
  picks_.push_back(std::make_unique<Pick>(Pick{.owner = this, .entry = std::move(entry)}));
  activations_.emplace_back(item, "activate", G_CALLBACK(on_activate), picks_.back().get());
  return picks_.back().get();
}

// The shortcut goes to the group as a closure of its own, and the label shows it as fixed text.
// GTK's own way (gtk_widget_add_accelerator) makes every label listen to the group, so that each
// shortcut added or removed wakes all of them: a bar of 800 items took a tenth of a second.
void WindowMenuBar::add_shortcut(GtkWidget* item, const Accelerator& accelerator, Pick* pick) {
  const guint keyval = keyval_of(accelerator);
  const GdkModifierType modifiers = modifiers_of(accelerator);
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), keyval, modifiers);
  // A disabled item shows its shortcut but does not answer it.
  if (pick == nullptr) return;
  gtk_accel_group_connect(accelerators_.get(), keyval, modifiers, GTK_ACCEL_VISIBLE,
                          g_cclosure_new(G_CALLBACK(on_shortcut), pick, nullptr));
}

gboolean WindowMenuBar::on_shortcut(GtkAccelGroup* /*group*/, GObject* /*window*/, guint /*keyval*/,
                                    GdkModifierType /*modifiers*/, gpointer pick) {
  on_activate(nullptr, pick);
  return TRUE;
}

void WindowMenuBar::on_activate(GtkMenuItem* /*item*/, gpointer data) {
  const auto& pick = *static_cast<const Pick*>(data);
  // Copies: what the program does about the pick may install another bar, which ends this one.
  const Actions actions = pick.owner->actions_;
  const MenuEntry entry = pick.entry;
  if (const auto* plain = std::get_if<MenuItem>(&entry)) {
    if (actions.item_picked) actions.item_picked(plain->id);
  } else if (const auto* predefined = std::get_if<PredefinedMenuItem>(&entry)) {
    if (actions.predefined_picked) actions.predefined_picked(*predefined);
  }
}

}  // namespace brelm::shell::gtk
