#pragma once

#include "platform/objc/runtime.hpp"

namespace brelm::appkit {

// The delegate object that a shell gives the shared application, as an AppKit application has one:
// of a class of its own, "BrelmApplicationDelegate", which starts out answering none of the
// delegate's optional messages, so that the program can add the ones it needs
// (applicationDockMenu:) to the class at run time. While it lives it is the application's
// delegate; when it goes, the application is left without one (unless another took its place).
class ApplicationDelegate {
 public:
  ApplicationDelegate();
  ApplicationDelegate(const ApplicationDelegate&) = delete;
  ApplicationDelegate& operator=(const ApplicationDelegate&) = delete;
  ~ApplicationDelegate();

 private:
  objc::Owned object_;
};

// [NSApp sharedApplication].
objc::id shared_application();

// What the Dock does before it shows the application's menu: asks the application's delegate
// (applicationDockMenu:, with the application as sender). Nil when there is no delegate, when it
// does not answer that message, or when it has no Dock menu. The menu stays the delegate's: the
// caller keeps it only with a reference of its own.
objc::id ask_delegate_for_dock_menu();

// What AppKit does when the user picks an item: sends the item's action to the item's target, with
// the item as sender. Gives whether a target took it.
bool perform_item_action(objc::id item);

}  // namespace brelm::appkit
