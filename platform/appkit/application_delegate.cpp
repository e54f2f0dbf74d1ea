/*
 * Makes and installs the application's delegate object. A class for it is registered with the
 * runtime once, after load() has set up the classes it builds on. An ApplicationDelegate creates
 * one instance, keeps the reference that new gave it, and makes that instance the shared
 * application's delegate. The free functions do what AppKit does for the Dock menu and for a
 * picked menu item, going through the shared application's delegate and sendAction:to:from:.
 */
#include "platform/appkit/application_delegate.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/appkit/appkit.hpp"

namespace brelm::appkit {

namespace {

objc::Class delegate_class() {
  static objc::Class registered = nullptr;
  static std::once_flag once;
  // call_once runs the registration on the first call only, even when several threads call at
  // once; a second objc_allocateClassPair with the same name would return nil.
  std::call_once(once, [] {
    load();
    registered = objc_allocateClassPair(objc_getClass("NSObject"), "BrelmApplicationDelegate", 0);
    if (registered == nullptr) {
      std::fputs("the application delegate's class cannot be registered\n", stderr);
      std::abort();
    }
    objc_registerClassPair(registered);
  });
  return registered;
}

}  // namespace

ApplicationDelegate::ApplicationDelegate()
    : object_(objc::Owned::adopt(
          objc::msg_send<objc::id>(objc::as_object(delegate_class()), objc::sel("new")))) {
  // The application does not retain its delegate, so object_ is what keeps it alive.
  objc::msg_send(shared_application(), objc::sel("setDelegate:"), object_.get());
}

ApplicationDelegate::~ApplicationDelegate() {
  const objc::id application = shared_application();
  if (objc::msg_send<objc::id>(application, objc::sel("delegate")) == object_.get()) {
    objc::msg_send(application, objc::sel("setDelegate:"), static_cast<objc::id>(nullptr));
  }
}

objc::id shared_application() {
  load();
  return objc::msg_send<objc::id>(objc::as_object(objc_getClass("NSApplication")),
                                  objc::sel("sharedApplication"));
}

objc::id ask_delegate_for_dock_menu() {
  const objc::id application = shared_application();
  const objc::id delegate = objc::msg_send<objc::id>(application, objc::sel("delegate"));
  const objc::SEL dock_menu = objc::sel("applicationDockMenu:");
  if (delegate == nullptr ||
      !objc::msg_send<objc::BOOL>(delegate, objc::sel("respondsToSelector:"), dock_menu)) {
    return nullptr;
  }
  return objc::msg_send<objc::id>(delegate, dock_menu, application);
}

bool perform_item_action(objc::id item) {
  return objc::msg_send<objc::BOOL>(shared_application(), objc::sel("sendAction:to:from:"),
                                    objc::msg_send<objc::SEL>(item, objc::sel("action")),
                                    objc::msg_send<objc::id>(item, objc::sel("target")),
                                    item) != objc::kNo;
}

}  // namespace brelm::appkit
