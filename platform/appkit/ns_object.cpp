/*
 * Defines the root class NSObject with manual reference counting. Each object stores how many
 * references it has beyond the first, retain and release change that count atomically, and release
 * sends dealloc when the last reference goes. alloc, new and init give an object with one
 * reference. The subclasses here that hold resources send dealloc on to this one, which frees the
 * memory.
 */
#include <atomic>
#include <cstddef>

#include "platform/appkit/classes.hpp"
#include "platform/objc/runtime.hpp"

namespace brelm::appkit::detail {

namespace {

using objc::id;
using objc::SEL;

// The references beyond the first: a new object, zero-filled by the runtime, has one.
std::ptrdiff_t extra_references_offset = 0;

std::atomic_ref<long> extra_references(id self) {
  return std::atomic_ref<long>(objc::ivar_at<long>(self, extra_references_offset));
}

id alloc(id cls, SEL /*cmd*/) {
  return class_createInstance(reinterpret_cast<objc::Class>(cls), 0);
}

id make_new(id cls, SEL /*cmd*/) {
  return objc::msg_send<id>(objc::msg_send<id>(cls, objc::sel("alloc")), objc::sel("init"));
}

id init(id self, SEL /*cmd*/) {
  return self;
}

id retain(id self, SEL /*cmd*/) {
  extra_references(self).fetch_add(1, std::memory_order_relaxed);
  return self;
}

void release(id self, SEL /*cmd*/) {
  // fetch_sub returns the count before the step. After one retain (count 1), a release leaves 0
  // and the object lives; the next release sees 0, and dealloc runs.
  if (extra_references(self).fetch_sub(1, std::memory_order_acq_rel) == 0) {
    objc::msg_send(self, objc::sel("dealloc"));
  }
}

objc::NSUInteger retain_count(id self, SEL /*cmd*/) {
  // One extra reference (a stored 1) reports 2.
  return static_cast<objc::NSUInteger>(extra_references(self).load() + 1);
}

void dealloc(id self, SEL /*cmd*/) {
  object_dispose(self);
}

objc::BOOL responds_to_selector(id self, SEL /*cmd*/, SEL selector) {
  return class_respondsToSelector(object_getClass(self), selector);
}

}  // namespace

void register_ns_object() {
  // Passing nullptr as the superclass makes this a root class.
  objc::Class cls = objc_allocateClassPair(nullptr, "NSObject", 0);
  // A root class lays out the pointer to the object's class itself.
  class_addIvar(cls, "isa", sizeof(objc::Class), 3, "#");
  class_addIvar(cls, "extra_references", sizeof(long), 3, "q");
  objc::Class meta = object_getClass(objc::as_object(cls));
  objc::add_method(meta, "alloc", alloc, "@@:");
  objc::add_method(meta, "new", make_new, "@@:");
  objc::add_method(cls, "init", init, "@@:");
  objc::add_method(cls, "retain", retain, "@@:");
  objc::add_method(cls, "release", release, "v@:");
  objc::add_method(cls, "retainCount", retain_count, "Q@:");
  objc::add_method(cls, "dealloc", dealloc, "v@:");
  objc::add_method(cls, "respondsToSelector:", responds_to_selector, "C@::");
  objc_registerClassPair(cls);
  extra_references_offset = ivar_getOffset(class_getInstanceVariable(cls, "extra_references"));
}

}  // namespace brelm::appkit::detail
