#pragma once

#include "platform/objc/runtime.hpp"

namespace brelm {

// An Objective-C object that could not be made (nil from alloc, init, new or an initializer) is
// treated like memory running out: the program stops, naming the object's class.
objc::id required(objc::id object, const char* class_name);

}  // namespace brelm
