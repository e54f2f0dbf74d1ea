#include "shell/gtk/dock_quicklist.hpp"

#include <algorithm>
#include <utility>

#include "platform/appkit/application_delegate.hpp"
#include "shell/gtk/launcher_entry.hpp"

namespace brelm::shell::gtk {

namespace {

constexpr const char* kDockMenuPath = "/com/canonical/unity/launcherentry/brelm/quicklist";

// AppKit shows a title as it is; a dbusmenu label reads "_" as the mark of a mnemonic, "__" as "_".
std::string as_label(const std::string& title) {
  std::string label;
  for (const char character : title) {
    if (character == '_') label.push_back('_');
    label.push_back(character);
  }
  return label;
}

std::string title_of(objc::id item) {
  const objc::id title = objc::msg_send<objc::id>(item, objc::sel("title"));
  const char* text = objc::msg_send<const char*>(title, objc::sel("UTF8String"));
  return text != nullptr ? text : "";
}

}  // namespace

DockQuicklist::DockQuicklist(std::string application_id)
    : application_id_(std::move(application_id)),
      server_(GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(kDockMenuPath))),
      root_(GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new())) {
  dbusmenu_server_set_root(server_.get(), root_.get());
  about_to_show_ = SignalConnection(root_.get(), DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW,
                                    G_CALLBACK(on_about_to_show), this);
}

DockQuicklist::~DockQuicklist() {
  clear_served_items();
}

void DockQuicklist::refresh(GDBusConnection* bus) {
  export_delegate_menu();
  if (bus == nullptr) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "quicklist",
                        g_variant_new_string(menu_ ? kDockMenuPath : ""));
  publish_launcher_entry(bus, application_id_, &properties);
}

void DockQuicklist::export_delegate_menu() {
  const objc::id menu = appkit::ask_delegate_for_dock_menu();
  std::vector<ExportedItem> items;
  const auto count =
      menu != nullptr ? objc::msg_send<objc::NSInteger>(menu, objc::sel("numberOfItems")) : 0;
  for (objc::NSInteger index = 0; index < count; ++index) {
    const auto item = objc::msg_send<objc::id>(menu, objc::sel("itemAtIndex:"), index);
    items.push_back({.item = item, .title = title_of(item)});
  }
  if (menu == menu_.get() && items == exported_) return;

  clear_served_items();
  menu_ = menu != nullptr ? objc::Owned::retain(menu) : objc::Owned();
  exported_ = std::move(items);
  for (const ExportedItem& item : exported_) {
    auto served = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
    dbusmenu_menuitem_property_set(served.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                   as_label(item.title).c_str());
    dbusmenu_menuitem_child_append(root_.get(), served.get());
    activations_.emplace_back(served.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                              G_CALLBACK(on_item_activated), this);
    served_.push_back(std::move(served));
  }
}

void DockQuicklist::clear_served_items() {
  activations_.clear();
  GList* taken = dbusmenu_menuitem_take_children(root_.get());
  g_list_free_full(taken, g_object_unref);
  served_.clear();
  exported_.clear();
  menu_.reset();
}

void DockQuicklist::pick(DbusmenuMenuitem* served) {
  const auto found = std::ranges::find(served_, served, &GObjectPtr<DbusmenuMenuitem>::get);
  if (found == served_.end()) return;
  // The action may replace the Dock menu, and with it what is served; the item outlives it here.
  const objc::Owned item = objc::Owned::retain(exported_[found - served_.begin()].item);
  appkit::perform_item_action(item.get());
}

gboolean DockQuicklist::on_about_to_show(DbusmenuMenuitem* /*root*/, gpointer self) {
  static_cast<DockQuicklist*>(self)->export_delegate_menu();
  return FALSE;
}

void DockQuicklist::on_item_activated(DbusmenuMenuitem* served, guint /*timestamp*/,
                                      gpointer self) {
  // Kept while its activation runs, since the action may take it out of the menu.
  const auto kept = GObjectPtr<DbusmenuMenuitem>::retain(served);
  static_cast<DockQuicklist*>(self)->pick(kept.get());
}

}  // namespace brelm::shell::gtk
