#include "shell/gtk/dock_quicklist.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/appkit/application_delegate.hpp"
#include "shell/gtk/glib_memory.hpp"

namespace brelm::shell::gtk {

namespace {

constexpr const char* kDockMenuPath = "/com/canonical/unity/launcherentry/brelm/quicklist";
constexpr const char* kDbusmenuInterface = "com.canonical.dbusmenu";
// The server goes on the bus once its own lookup of the bus completes, which GLib answers from a
// worker thread: usually a loop turn after the server is made, much later on a loaded machine. So
// the calls that find it missing are spaced out, further each time; a server that does not answer
// within half a minute or so never will, and is not asked forever.
constexpr int kServerAsks = 40;
constexpr guint kLongestWaitMs = 1000;

guint wait_before_ask(int asks_made) {
  return std::min<guint>(kLongestWaitMs, 5U << std::min(asks_made, 10));
}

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

DockQuicklist::DockQuicklist(GDBusConnection* bus, LauncherEntry& entry)
    : entry_(entry),
      bus_(GObjectPtr<GDBusConnection>::retain(bus)),
      server_(GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(kDockMenuPath))),
      root_(GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new())),
      asking_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  dbusmenu_server_set_root(server_.get(), root_.get());
  about_to_show_ = SignalConnection(root_.get(), DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW,
                                    G_CALLBACK(on_about_to_show), this);
  if (bus_) ask_the_server();
}

DockQuicklist::~DockQuicklist() {
  g_cancellable_cancel(asking_.get());
  if (next_ask_ != 0) g_source_remove(next_ask_);
  clear_served_items();
}

void DockQuicklist::refresh() {
  export_delegate_menu();
  if (server_answers_) announce();
}

void DockQuicklist::announce() {
  entry_.set_quicklist(menu_ ? kDockMenuPath : "");
}

void DockQuicklist::ask_the_server() {
  ++asks_made_;
  g_dbus_connection_call(bus_.get(), g_dbus_connection_get_unique_name(bus_.get()), kDockMenuPath,
                         kDbusmenuInterface, "GetLayout",
                         g_variant_new("(ii@as)", 0, 0, g_variant_new_strv(nullptr, 0)), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, asking_.get(), on_server_answer, this);
}

void DockQuicklist::on_server_answer(GObject* bus, GAsyncResult* result, gpointer self) {
  GErrorPtr error;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out());
  // Cancelled: the quicklist has gone, and `self` with it.
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto& quicklist = *static_cast<DockQuicklist*>(self);
  if (answer != nullptr) {
    g_variant_unref(answer);
    quicklist.server_answers_ = true;
    quicklist.announce();
    return;
  }
  const bool not_there_yet = error.matches(G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                             error.matches(G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                             error.matches(G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE);
  if (not_there_yet && quicklist.asks_made_ < kServerAsks) {
    quicklist.ask_again_later();
    return;
  }
  std::fprintf(stderr, "Dock menu: its menu server does not answer on the bus: %s\n",
               error.message().c_str());
}

void DockQuicklist::ask_again_later() {
  next_ask_ = g_timeout_add(wait_before_ask(asks_made_), on_ask_again, this);
}

gboolean DockQuicklist::on_ask_again(gpointer self) {
  auto& quicklist = *static_cast<DockQuicklist*>(self);
  quicklist.next_ask_ = 0;  // this source ends as this call returns
  quicklist.ask_the_server();
  return G_SOURCE_REMOVE;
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
