/*
 * Defines NSString as a runtime class that holds its text in a heap std::string behind a pointer
 * ivar. initWithBytes:length:encoding: accepts UTF-8 only, checks the bytes and copies them.
 * UTF8String hands out the copy's characters, and dealloc frees the copy. So a UTF8String pointer
 * is good only until the object is deallocated.
 */
#include <cstddef>
#include <string>
#include <string_view>

#include "base/text/utf8.hpp"
#include "platform/appkit/appkit.hpp"
#include "platform/appkit/classes.hpp"
#include "platform/objc/runtime.hpp"

namespace brelm::appkit::detail {

namespace {

using objc::id;
using objc::SEL;

objc::Class ns_string = nullptr;
std::ptrdiff_t text_offset = 0;

std::string*& text_of(id self) {
  return objc::ivar_at<std::string*>(self, text_offset);
}

// Like Foundation: bytes that are not text in the encoding give nil, and the object is gone.
id init_with_bytes(id self, SEL /*cmd*/, const void* bytes, objc::NSUInteger length,
                   objc::NSUInteger encoding) {
  self = objc::msg_send_super<id>(self, class_getSuperclass(ns_string), objc::sel("init"));
  if (self == nullptr) return nullptr;
  const std::string_view text(static_cast<const char*>(bytes), length);
  if (encoding != NSUTF8StringEncoding || !text::is_valid_utf8(text)) {
    // The text pointer is still null here, so the dealloc that this release triggers frees no
    // text.
    objc::objc_release(self);
    return nullptr;
  }
  text_of(self) = new std::string(text);
  return self;
}

const char* utf8_string(id self, SEL /*cmd*/) {
  // Objects made without initWithBytes have no text.
  return text_of(self) != nullptr ? text_of(self)->c_str() : "";
}

void dealloc(id self, SEL /*cmd*/) {
  delete text_of(self);
  objc::msg_send_super(self, class_getSuperclass(ns_string), objc::sel("dealloc"));
}

}  // namespace

void register_ns_string() {
  ns_string = objc_allocateClassPair(objc_getClass("NSObject"), "NSString", 0);
  class_addIvar(ns_string, "text", sizeof(std::string*), 3, "^v");
  objc::add_method(ns_string, "initWithBytes:length:encoding:", init_with_bytes, "@@:r^vQQ");
  objc::add_method(ns_string, "UTF8String", utf8_string, "r*@:");
  objc::add_method(ns_string, "dealloc", dealloc, "v@:");
  objc_registerClassPair(ns_string);
  text_offset = ivar_getOffset(class_getInstanceVariable(ns_string, "text"));
}

}  // namespace brelm::appkit::detail
