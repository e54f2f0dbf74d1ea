#pragma once

// Typed messaging over the Objective-C runtime. Code above this layer registers classes with the
// runtime's own functions (objc_allocateClassPair, class_addMethod, ...), which GCC's runtime and
// Apple's share, and sends every message through msg_send and msg_send_super, which hide the one
// way the two differ: Apple's runtime sends with objc_msgSend/objc_msgSendSuper, GCC's looks the
// implementation up first (objc_msg_lookup/objc_msg_lookup_super) and then calls it.

#include <objc/message.h>
#include <objc/runtime.h>

#include <cstddef>
#include <utility>

namespace brelm::objc {

using ::BOOL;
using ::Class;
using ::id;
using ::IMP;
using ::SEL;

// AppKit's integer types (64-bit on every platform the program builds for).
using NSInteger = long;
using NSUInteger = unsigned long;

inline constexpr BOOL kYes = 1;
inline constexpr BOOL kNo = 0;

inline SEL sel(const char* name) {
  return sel_registerName(name);
}

namespace detail {
// A method implementation as the function type it really has. Through void(*)(), the one function
// pointer type that converts to and from every other without a warning.
template <class Function, class Generic>
Function as_function(Generic implementation) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(implementation));
}
}  // namespace detail

// [receiver selector args...]. R and the argument types must be those of the method: the runtime
// calls its implementation as a plain function of that type. A message to nil answers zero.
template <class R = void, class... Args>
R msg_send(id receiver, SEL selector, Args... args) {
#if defined(__APPLE__)
  return detail::as_function<R (*)(id, SEL, Args...)>(objc_msgSend)(receiver, selector, args...);
#else
  const IMP implementation = objc_msg_lookup(receiver, selector);
  return detail::as_function<R (*)(id, SEL, Args...)>(implementation)(receiver, selector, args...);
#endif
}

// [super selector args...] in a method of `receiver` whose class's superclass is `superclass`.
template <class R = void, class... Args>
R msg_send_super(id receiver, Class superclass, SEL selector, Args... args) {
  objc_super super_of_receiver{receiver, superclass};
#if defined(__APPLE__)
  return detail::as_function<R (*)(objc_super*, SEL, Args...)>(objc_msgSendSuper)(
      &super_of_receiver, selector, args...);
#else
  const IMP implementation = objc_msg_lookup_super(&super_of_receiver, selector);
  return detail::as_function<R (*)(id, SEL, Args...)>(implementation)(receiver, selector, args...);
#endif
}

// [cls alloc]: a new object that the caller owns, or nil.
inline id objc_alloc(Class cls) {
  return msg_send<id>(reinterpret_cast<id>(cls), sel("alloc"));
}

// [object release]; nothing for nil.
inline void objc_release(id object) {
  msg_send(object, sel("release"));
}

inline id as_object(Class cls) {
  return reinterpret_cast<id>(cls);
}

// A plain function taking (id self, SEL _cmd, args...) as a method implementation.
template <class R, class... Args>
IMP implementation(R (*function)(id, SEL, Args...)) {
  return detail::as_function<IMP>(function);
}

// class_addMethod with such a function.
template <class R, class... Args>
BOOL add_method(Class cls, const char* name, R (*function)(id, SEL, Args...), const char* types) {
  return class_addMethod(cls, sel(name), implementation(function), types);
}

// The instance variable at `offset` inside `object`.
template <class T>
T& ivar_at(id object, std::ptrdiff_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

// One reference to an object, released when the owner lets go of it.
class Owned {
 public:
  Owned() = default;
  // Takes over a reference the caller already holds (from alloc, new, init... or retain).
  static Owned adopt(id object) {
    Owned owned;
    owned.object_ = object;
    return owned;
  }
  // Takes a reference of its own.
  static Owned retain(id object) { return adopt(msg_send<id>(object, sel("retain"))); }

  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  id get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) objc_release(std::exchange(object_, nullptr));
  }

 private:
  id object_ = nullptr;
};

}  // namespace brelm::objc
