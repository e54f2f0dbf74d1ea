#pragma once

// The AppKit and Foundation objects that the Dock code sends messages to, registered as real
// classes with the Objective-C runtime: NSObject (alloc, init, new, retain, release with a
// reference count, dealloc when it reaches zero, respondsToSelector:), NSString
// (initWithBytes:length:encoding:, UTF8String), NSMenu (new, addItem:, numberOfItems,
// itemAtIndex:), NSMenuItem (initWithTitle:action:keyEquivalent:, title, action, keyEquivalent,
// setTag:, tag, setTarget:, target) and NSApplication (sharedApplication, delegate, setDelegate:,
// sendAction:to:from:). Each keeps to what AppKit promises of it: addItem: retains the item,
// setTarget: and setDelegate: do not retain.

#include "platform/objc/runtime.hpp"

namespace brelm::appkit {

inline constexpr objc::NSUInteger NSUTF8StringEncoding = 4;

// Registers the classes, once per process; what loading AppKit does on macOS. Every function of
// this layer calls it first, so code above may look the classes up by name once any has run.
void load();

}  // namespace brelm::appkit
