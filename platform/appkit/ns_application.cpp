#include <cstddef>

#include "platform/appkit/classes.hpp"
#include "platform/objc/runtime.hpp"

namespace brelm::appkit::detail {

namespace {

using objc::id;
using objc::SEL;

std::ptrdiff_t delegate_offset = 0;

// One per process, made on first use and kept for good, like NSApp.
id shared_application(id cls, SEL /*cmd*/) {
  static const id shared = objc::msg_send<id>(cls, objc::sel("new"));
  return shared;
}

id delegate(id self, SEL /*cmd*/) {
  return objc::ivar_at<id>(self, delegate_offset);
}

// Not retained: the application never keeps its delegate alive.
void set_delegate(id self, SEL /*cmd*/, id value) {
  objc::ivar_at<id>(self, delegate_offset) = value;
}

// Sends `action` to `target` with `sender` as its argument, when the target handles it. AppKit
// would look for a handler along the responder chain when no target is given; the objects here
// have no such chain, so that send is not made.
objc::BOOL send_action(id /*self*/, SEL /*cmd*/, SEL action, id target, id sender) {
  if (action == nullptr || target == nullptr ||
      !objc::msg_send<objc::BOOL>(target, objc::sel("respondsToSelector:"), action)) {
    return objc::kNo;
  }
  objc::msg_send(target, action, sender);
  return objc::kYes;
}

}  // namespace

void register_ns_application() {
  objc::Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSApplication", 0);
  class_addIvar(cls, "delegate", sizeof(id), 3, "@");
  objc::add_method(object_getClass(objc::as_object(cls)), "sharedApplication", shared_application,
                   "@@:");
  objc::add_method(cls, "delegate", delegate, "@@:");
  objc::add_method(cls, "setDelegate:", set_delegate, "v@:@");
  objc::add_method(cls, "sendAction:to:from:", send_action, "C@::@@");
  objc_registerClassPair(cls);
  delegate_offset = ivar_getOffset(class_getInstanceVariable(cls, "delegate"));
}

}  // namespace brelm::appkit::detail
