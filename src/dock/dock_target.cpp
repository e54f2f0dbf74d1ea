#include "src/dock/dock_target.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "src/dock/borrow_counter.hpp"
#include "src/dock/objc_required.hpp"
#include "src/process/action_handler.hpp"
#include "src/process/fatal.hpp"

namespace brelm {

namespace {

using objc::id;
using objc::SEL;

// What the `ivars` instance variable holds: a block of 32 bytes aligned to 8.
struct TargetState {
  std::int64_t borrows = 0;
  std::vector<std::string> ids;  // the id of the item tagged i at index i
};
static_assert(sizeof(TargetState) == 32 && alignof(TargetState) <= 8);

// `drop_flag` once `ivars` holds a TargetState; the runtime zero-fills a new object.
constexpr std::uint8_t kStateSet = 15;

struct DockTargetClass {
  objc::Class cls = nullptr;
  std::ptrdiff_t ivars_offset = 0;
  std::ptrdiff_t drop_flag_offset = 0;
};
DockTargetClass dock_target;  // set once, by register_dock_target_class

TargetState& state_of(id self) {
  return objc::ivar_at<TargetState>(self, dock_target.ivars_offset);
}
std::uint8_t& drop_flag_of(id self) {
  return objc::ivar_at<std::uint8_t>(self, dock_target.drop_flag_offset);
}

void dealloc(id self, SEL /*cmd*/) {
  if (drop_flag_of(self) != 0) std::destroy_at(&state_of(self));
  objc::msg_send_super(self, class_getSuperclass(dock_target.cls), objc::sel("dealloc"));
}

void dock_item(id self, SEL /*cmd*/, id sender) {
  const auto tag = objc::msg_send<objc::NSInteger>(sender, objc::sel("tag"));
  if (tag < 0) return;
  std::optional<std::string> picked;
  {
    TargetState& state = state_of(self);
    const ReadBorrow borrow(state.borrows);
    if (static_cast<std::size_t>(tag) >= state.ids.size()) return;
    picked = state.ids[static_cast<std::size_t>(tag)];
  }
  // After the borrow: whatever the action does may replace the Dock menu and free this target.
  if (const ActionHandler* handler = action_handler()) (*handler)(*picked);
}

[[noreturn]] void cannot_register(std::string_view cause) {
  stop_at_once("Dock menu: the class BrelmDockMenuTarget cannot be registered", cause);
}

void register_dock_target_class() {
  // Without NSObject the runtime would make a root class that answers no message, not even alloc.
  const objc::Class superclass = objc_getClass("NSObject");
  if (superclass == nullptr) cannot_register("the class NSObject is not loaded");
  objc::Class cls = objc_allocateClassPair(superclass, "BrelmDockMenuTarget", 0);
  if (cls == nullptr) cannot_register("the process already has a class of that name");
  objc::add_method(cls, "dealloc", dealloc, "v@:");
  objc::add_method(cls, "dockItem:", dock_item, "v@:@");
  // Every target's state lives in these: an object without them would be written out of bounds.
  if (!class_addIvar(cls, "ivars", sizeof(TargetState), 3, "[32C]") ||
      !class_addIvar(cls, "drop_flag", sizeof(std::uint8_t), 0, "C")) {
    cannot_register("the runtime refused one of its instance variables");
  }
  objc_registerClassPair(cls);
  dock_target = {.cls = cls,
                 .ivars_offset = ivar_getOffset(class_getInstanceVariable(cls, "ivars")),
                 .drop_flag_offset = ivar_getOffset(class_getInstanceVariable(cls, "drop_flag"))};
}

}  // namespace

void register_dock_target_class_once() {
  static std::once_flag registered;
  std::call_once(registered, register_dock_target_class);
}

objc::Owned make_dock_target(const std::vector<std::string>& ids) {
  const id allocated = required(objc::objc_alloc(dock_target.cls), "BrelmDockMenuTarget");
  std::construct_at(&state_of(allocated), TargetState{.borrows = 0, .ids = ids});
  drop_flag_of(allocated) = kStateSet;
  return objc::Owned::adopt(required(
      objc::msg_send_super<id>(allocated, class_getSuperclass(dock_target.cls), objc::sel("init")),
      "BrelmDockMenuTarget"));
}

}  // namespace brelm
