#include "shell/gtk/menu_entry_slot.hpp"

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

enum class WidgetKind { Separator, Item, ServicesItem };

WidgetKind widget_kind(const MenuEntry& entry) {
  if (std::holds_alternative<MenuSeparator>(entry)) return WidgetKind::Separator;
  const auto* predefined = std::get_if<PredefinedMenuItem>(&entry);
  return predefined != nullptr && predefined->item == PredefinedItem::Services
             ? WidgetKind::ServicesItem
             : WidgetKind::Item;
}

}  // namespace

MenuEntrySlot::MenuEntrySlot(MenuEntry entry, GtkAccelGroup* shortcuts,
                             const MenuPickActions& actions)
    : entry_(std::move(entry)), shortcuts_(shortcuts), actions_(actions) {
  register_shortcut();
}

MenuEntrySlot::~MenuEntrySlot() {
  unregister_shortcut();
}

std::optional<MenuEntrySlot::Shortcut> MenuEntrySlot::shortcut_of(const MenuEntry& entry) {
  const auto* plain = std::get_if<MenuItem>(&entry);
  if (plain == nullptr || !plain->accelerator) return std::nullopt;
  return Shortcut{.keyval = keyval_of(*plain->accelerator),
                  .modifiers = modifiers_of(*plain->accelerator),
                  .answers = plain->enabled};
}

// The shortcut goes to the group as a closure of its own, and the label shows it as fixed text.
// GTK's own way (gtk_widget_add_accelerator) needs the widget, and makes every label listen to the
// group, so that each shortcut added or removed wakes all of them: a bar of 800 items took a tenth
// of a second.
void MenuEntrySlot::register_shortcut() {
  shortcut_ = shortcut_of(entry_);
  if (!shortcut_ || !shortcut_->answers) return;
  shortcut_closure_ = g_cclosure_new(G_CALLBACK(on_shortcut), this, nullptr);
  gtk_accel_group_connect(shortcuts_, shortcut_->keyval, shortcut_->modifiers, GTK_ACCEL_VISIBLE,
                          shortcut_closure_);
}

void MenuEntrySlot::unregister_shortcut() {
  if (shortcut_closure_ != nullptr) {
    gtk_accel_group_disconnect(shortcuts_, std::exchange(shortcut_closure_, nullptr));
  }
  shortcut_.reset();
}

GtkWidget* MenuEntrySlot::make_widget() {
  if (widget_ != nullptr) return widget_;
  switch (widget_kind(entry_)) {
    case WidgetKind::Separator:
      widget_ = gtk_separator_menu_item_new();
      break;
    case WidgetKind::ServicesItem:
      widget_ = gtk_menu_item_new_with_label("");
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget_), gtk_menu_new());
      break;
    case WidgetKind::Item:
      widget_ = gtk_menu_item_new_with_label("");
      break;
  }
  if (!std::holds_alternative<MenuSeparator>(entry_)) {
    activation_ = SignalConnection(widget_, "activate", G_CALLBACK(on_activate), this);
  }
  fill_widget();
  gtk_widget_show(widget_);
  return widget_;
}

GtkWidget* MenuEntrySlot::change_to(MenuEntry entry) {
  const bool same_kind = widget_kind(entry) == widget_kind(entry_);
  if (shortcut_of(entry) != shortcut_) {
    unregister_shortcut();
    entry_ = std::move(entry);
    register_shortcut();
  } else {
    entry_ = std::move(entry);
  }
  if (widget_ == nullptr) return nullptr;
  if (same_kind) {
    fill_widget();
    return nullptr;
  }
  activation_.disconnect();
  gtk_widget_destroy(std::exchange(widget_, nullptr));
  return make_widget();
}

void MenuEntrySlot::fill_widget() {
  if (std::holds_alternative<MenuSeparator>(entry_)) return;
  auto* accel_label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget_)));
  if (const auto* plain = std::get_if<MenuItem>(&entry_)) {
    gtk_menu_item_set_label(GTK_MENU_ITEM(widget_), plain->title.c_str());
    gtk_widget_set_sensitive(widget_, plain->enabled);
    if (shortcut_) {
      gtk_accel_label_set_accel(accel_label, shortcut_->keyval, shortcut_->modifiers);
    } else {
      gtk_accel_label_set_accel(accel_label, 0, static_cast<GdkModifierType>(0));
    }
    return;
  }
  const auto& predefined = std::get<PredefinedMenuItem>(entry_);
  gtk_menu_item_set_label(GTK_MENU_ITEM(widget_), predefined.title.value_or("").c_str());
  gtk_widget_set_sensitive(widget_, has_work_here(predefined.item));
  gtk_accel_label_set_accel(accel_label, 0, static_cast<GdkModifierType>(0));
}

void MenuEntrySlot::picked() const {
  // Copies: what the program does about the pick may install another bar, which ends this slot.
  const MenuPickActions actions = actions_;
  const MenuEntry entry = entry_;
  if (const auto* plain = std::get_if<MenuItem>(&entry)) {
    if (actions.item_picked) actions.item_picked(plain->id);
  } else if (const auto* predefined = std::get_if<PredefinedMenuItem>(&entry)) {
    if (has_work_here(predefined->item) && actions.predefined_picked) {
      actions.predefined_picked(*predefined);
    }
  }
}

void MenuEntrySlot::on_activate(GtkMenuItem* /*item*/, gpointer self) {
  static_cast<const MenuEntrySlot*>(self)->picked();
}

gboolean MenuEntrySlot::on_shortcut(GtkAccelGroup* /*group*/, GObject* /*window*/, guint /*keyval*/,
                                    GdkModifierType /*modifiers*/, gpointer self) {
  static_cast<const MenuEntrySlot*>(self)->picked();
  return TRUE;
}

}  // namespace brelm::shell::gtk
