/*
 * Defines NSMenuItem as a runtime class with five ivars: a retained title and key equivalent, a
 * selector, an unretained target and an integer tag. register_ns_menu_item adds the ivars and
 * methods, registers the class, and only then records each ivar's offset in `offsets`, which every
 * method uses to reach its field; no method may run before that.
 * initWithTitle:action:keyEquivalent: sets three of the fields. dealloc releases the two that init
 * retained before passing the object on to NSObject's dealloc.
 */
#include <cstddef>

#include "platform/appkit/classes.hpp"
#include "platform/objc/runtime.hpp"

namespace brelm::appkit::detail {

namespace {

using objc::id;
using objc::SEL;

objc::Class ns_menu_item = nullptr;

struct Offsets {
  std::ptrdiff_t title = 0;
  std::ptrdiff_t key_equivalent = 0;
  std::ptrdiff_t action = 0;
  std::ptrdiff_t target = 0;
  std::ptrdiff_t tag = 0;
} offsets;

// The item keeps its title and key equivalent; AppKit copies them, which for the immutable strings
// it is given is the same as keeping a reference.
id init_with_title(id self, SEL /*cmd*/, id title, SEL action, id key_equivalent) {
  self = objc::msg_send_super<id>(self, class_getSuperclass(ns_menu_item), objc::sel("init"));
  // Returning at once keeps the stores below from writing into a nil object.
  if (self == nullptr) return nullptr;
  // A nil title stays nil, because a message to nil answers zero, and dealloc's release of nil
  // does nothing.
  objc::ivar_at<id>(self, offsets.title) = objc::msg_send<id>(title, objc::sel("retain"));
  objc::ivar_at<id>(self, offsets.key_equivalent) =
      objc::msg_send<id>(key_equivalent, objc::sel("retain"));
  objc::ivar_at<SEL>(self, offsets.action) = action;
  return self;
}

id title(id self, SEL /*cmd*/) {
  return objc::ivar_at<id>(self, offsets.title);
}
id key_equivalent(id self, SEL /*cmd*/) {
  return objc::ivar_at<id>(self, offsets.key_equivalent);
}
SEL action(id self, SEL /*cmd*/) {
  return objc::ivar_at<SEL>(self, offsets.action);
}
// This is zero until setTag: is called, since init leaves tag and target as the runtime
// zero-filled them.
objc::NSInteger tag(id self, SEL /*cmd*/) {
  return objc::ivar_at<objc::NSInteger>(self, offsets.tag);
}
void set_tag(id self, SEL /*cmd*/, objc::NSInteger value) {
  objc::ivar_at<objc::NSInteger>(self, offsets.tag) = value;
}
id target(id self, SEL /*cmd*/) {
  return objc::ivar_at<id>(self, offsets.target);
}
// Not retained: a menu item never keeps its target alive.
void set_target(id self, SEL /*cmd*/, id value) {
  objc::ivar_at<id>(self, offsets.target) = value;
}

void dealloc(id self, SEL /*cmd*/) {
  objc::objc_release(objc::ivar_at<id>(self, offsets.title));
  objc::objc_release(objc::ivar_at<id>(self, offsets.key_equivalent));
  objc::msg_send_super(self, class_getSuperclass(ns_menu_item), objc::sel("dealloc"));
}

}  // namespace

void register_ns_menu_item() {
  ns_menu_item = objc_allocateClassPair(objc_getClass("NSObject"), "NSMenuItem", 0);
  // The 3 is the alignment given as a power of two, which is 8 bytes.
  class_addIvar(ns_menu_item, "title", sizeof(id), 3, "@");
  class_addIvar(ns_menu_item, "keyEquivalent", sizeof(id), 3, "@");
  class_addIvar(ns_menu_item, "action", sizeof(SEL), 3, ":");
  class_addIvar(ns_menu_item, "target", sizeof(id), 3, "@");
  class_addIvar(ns_menu_item, "tag", sizeof(objc::NSInteger), 3, "q");
  // The encoding lists the return type, self and _cmd, then the three arguments: an object, a
  // selector and an object.
  objc::add_method(ns_menu_item, "initWithTitle:action:keyEquivalent:", init_with_title, "@@:@:@");
  objc::add_method(ns_menu_item, "title", title, "@@:");
  objc::add_method(ns_menu_item, "keyEquivalent", key_equivalent, "@@:");
  objc::add_method(ns_menu_item, "action", action, ":@:");
  objc::add_method(ns_menu_item, "tag", tag, "q@:");
  objc::add_method(ns_menu_item, "setTag:", set_tag, "v@:q");
  objc::add_method(ns_menu_item, "target", target, "@@:");
  objc::add_method(ns_menu_item, "setTarget:", set_target, "v@:@");
  objc::add_method(ns_menu_item, "dealloc", dealloc, "v@:");
  objc_registerClassPair(ns_menu_item);
  const auto offset_of = [](const char* name) {
    return ivar_getOffset(class_getInstanceVariable(ns_menu_item, name));
  };
  offsets = {.title = offset_of("title"),
             .key_equivalent = offset_of("keyEquivalent"),
             .action = offset_of("action"),
             .target = offset_of("target"),
             .tag = offset_of("tag")};
}

}  // namespace brelm::appkit::detail
