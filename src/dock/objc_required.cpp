/*
 * Passes a newly made Objective-C object through unchanged, or stops the program, naming its
 * class, when it is nil.
 */
#include "src/dock/objc_required.hpp"

#include "src/process/fatal.hpp"

namespace brelm {

objc::id required(objc::id object, const char* class_name) {
  if (object == nullptr)
    stop_at_once("Dock menu: an Objective-C object could not be created", class_name);
  return object;
}

}  // namespace brelm
