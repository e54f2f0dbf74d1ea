#include "src/dock/dock_menu.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/appkit/appkit.hpp"
#include "platform/posix/main_thread.hpp"
#include "src/dock/borrow_counter.hpp"
#include "src/dock/dock_target.hpp"
#include "src/dock/objc_required.hpp"

namespace brelm {

namespace {

using objc::id;
using objc::SEL;

// DOCK_MENU: one slot per thread, only ever used on the main thread. It holds one reference to
// the menu and one to its target: menu items do not keep their target alive, so this reference is
// what keeps the target alive while its menu is the current one.
struct DockMenuSlot {
  std::int64_t borrows = 0;
  objc::Owned menu;
  objc::Owned target;  // present exactly when `menu` is
  DockMenuSlot();
  DockMenuSlot(const DockMenuSlot&) = delete;
  DockMenuSlot& operator=(const DockMenuSlot&) = delete;
  ~DockMenuSlot();
};

// Kept apart from the slot, and trivially destructible, so that it can still be read once the slot
// has ended at the thread's exit.
enum class SlotLife : std::uint8_t { NotYetUsed, InUse, Ended };
thread_local SlotLife dock_menu_life = SlotLife::NotYetUsed;

void dock_menu_release(objc::Owned& menu, objc::Owned& target) {
  if (!menu) return;
  menu.reset();
  target.reset();
}

void dock_menu_slot_destroy(DockMenuSlot& slot) {
  dock_menu_life = SlotLife::Ended;
  dock_menu_release(slot.menu, slot.target);
}

DockMenuSlot::DockMenuSlot() {
  dock_menu_life = SlotLife::InUse;
}

DockMenuSlot::~DockMenuSlot() {
  dock_menu_slot_destroy(*this);
}

// The slot, made on first use (which arranges its end at the thread's exit); null once it ended.
DockMenuSlot* dock_menu() {
  if (dock_menu_life == SlotLife::Ended) return nullptr;
  thread_local DockMenuSlot slot;
  return &slot;
}

objc::Owned make_string(const std::string& text) {
  const id allocated = required(objc::objc_alloc(objc_getClass("NSString")), "NSString");
  return objc::Owned::adopt(required(
      objc::msg_send<id>(allocated, objc::sel("initWithBytes:length:encoding:"),
                         static_cast<const void*>(text.data()),
                         static_cast<objc::NSUInteger>(text.size()), appkit::NSUTF8StringEncoding),
      "NSString"));
}

objc::Owned build_menu(const std::vector<DockItem>& items, id target) {
  objc::Owned menu = objc::Owned::adopt(required(
      objc::msg_send<id>(objc::as_object(objc_getClass("NSMenu")), objc::sel("new")), "NSMenu"));
  const SEL action = objc::sel("dockItem:");
  for (std::size_t index = 0; index < items.size(); ++index) {
    const id allocated = required(objc::objc_alloc(objc_getClass("NSMenuItem")), "NSMenuItem");
    objc::Owned item;
    {
      const objc::Owned title = make_string(items[index].label);
      const objc::Owned no_key = make_string("");
      item = objc::Owned::adopt(
          required(objc::msg_send<id>(allocated, objc::sel("initWithTitle:action:keyEquivalent:"),
                                      title.get(), action, no_key.get()),
                   "NSMenuItem"));
    }
    objc::msg_send(item.get(), objc::sel("setTag:"), static_cast<objc::NSInteger>(index));
    objc::msg_send(item.get(), objc::sel("setTarget:"), target);
    objc::msg_send(menu.get(), objc::sel("addItem:"), item.get());
  }
  return menu;
}

// applicationDockMenu: for the delegate's class. The menu is given without a reference of its own:
// the slot keeps it alive.
id application_dock_menu(id /*self*/, SEL /*cmd*/, id /*sender*/) {
  DockMenuSlot* slot = dock_menu();
  if (slot == nullptr) return nullptr;
  const ReadBorrow borrow(slot->borrows);
  return slot->menu.get();
}

}  // namespace

shell::Result<void> post_dock_entries(const shell::App& app, std::vector<DockItem> items) {
  return app.run_on_main([app, items = std::move(items)]() mutable {
    set_dock_entries(std::move(items));
    app.dock_menu_changed();
  });
}

void set_dock_entries(std::vector<DockItem> items) {
  if (!platform::is_process_main_thread()) return;
  DockMenuSlot* slot = dock_menu();
  if (slot == nullptr) return;
  if (items.empty()) {
    const WriteBorrow borrow(slot->borrows);
    dock_menu_release(slot->menu, slot->target);
    return;
  }
  register_dock_target_class_once();
  std::vector<std::string> ids;
  ids.reserve(items.size());
  for (const DockItem& item : items) ids.push_back(item.id);
  objc::Owned target = make_dock_target(ids);
  objc::Owned menu = build_menu(items, target.get());

  const WriteBorrow borrow(slot->borrows);
  dock_menu_release(slot->menu, slot->target);
  slot->menu = std::move(menu);
  slot->target = std::move(target);
}

void add_dock_menu_to_delegate() {
  const id application = objc::msg_send<id>(objc::as_object(objc_getClass("NSApplication")),
                                            objc::sel("sharedApplication"));
  const id delegate = objc::msg_send<id>(application, objc::sel("delegate"));
  if (delegate == nullptr) {
    fmt::print(stderr, "Dock menu: the app has no delegate\n");
    return;
  }
  static const SEL selector = objc::sel("applicationDockMenu:");
  if (!class_addMethod(object_getClass(delegate), selector,
                       objc::implementation(application_dock_menu), "@@:@")) {
    fmt::print(stderr, "Dock menu: the delegate already has one; leaving it alone\n");
  }
}

}  // namespace brelm
