/*
 * Defines NSMenu as a runtime class whose instances keep their items in a heap vector reached
 * through one pointer ivar. init creates the vector, addItem: retains each item into it, and
 * dealloc releases each item and frees the vector. register_ns_menu fills the class and the ivar
 * offset, and every method reads them.
 */
#include <cstddef>
#include <vector>

#include "platform/appkit/classes.hpp"
#include "platform/objc/runtime.hpp"

namespace brelm::appkit::detail {

namespace {

using objc::id;
using objc::SEL;

objc::Class ns_menu = nullptr;
std::ptrdiff_t items_offset = 0;

std::vector<id>*& items_of(id self) {
  return objc::ivar_at<std::vector<id>*>(self, items_offset);
}

id init(id self, SEL /*cmd*/) {
  self = objc::msg_send_super<id>(self, class_getSuperclass(ns_menu), objc::sel("init"));
  // The vector is made only after the superclass's init succeeded, because a nil self has no ivars
  // to store it in.
  if (self != nullptr) items_of(self) = new std::vector<id>();
  return self;
}

// The menu keeps each item it is given.
void add_item(id self, SEL /*cmd*/, id item) {
  items_of(self)->push_back(objc::msg_send<id>(item, objc::sel("retain")));
}

objc::NSInteger number_of_items(id self, SEL /*cmd*/) {
  return static_cast<objc::NSInteger>(items_of(self)->size());
}

// Like AppKit, an index out of range is a programming error, not an answer.
id item_at_index(id self, SEL /*cmd*/, objc::NSInteger index) {
  // at() throws std::out_of_range for an index past the end; a negative index such as -1 becomes a
  // huge size_t and throws too.
  return items_of(self)->at(static_cast<std::size_t>(index));
}

void dealloc(id self, SEL /*cmd*/) {
  // An object that skipped init has a null vector, so it releases nothing here.
  if (std::vector<id>* items = items_of(self)) {
    for (id item : *items) objc::objc_release(item);
    delete items;
  }
  objc::msg_send_super(self, class_getSuperclass(ns_menu), objc::sel("dealloc"));
}

}  // namespace

void register_ns_menu() {
  ns_menu = objc_allocateClassPair(objc_getClass("NSObject"), "NSMenu", 0);
  class_addIvar(ns_menu, "items", sizeof(std::vector<id>*), 3, "^v");
  objc::add_method(ns_menu, "init", init, "@@:");
  objc::add_method(ns_menu, "addItem:", add_item, "v@:@");
  objc::add_method(ns_menu, "numberOfItems", number_of_items, "q@:");
  objc::add_method(ns_menu, "itemAtIndex:", item_at_index, "@@:q");
  objc::add_method(ns_menu, "dealloc", dealloc, "v@:");
  objc_registerClassPair(ns_menu);
  items_offset = ivar_getOffset(class_getInstanceVariable(ns_menu, "items"));
}

}  // namespace brelm::appkit::detail
