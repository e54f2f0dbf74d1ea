#pragma once

#include <glib-object.h>

#include <utility>

namespace brelm::shell::gtk {

// Owns one reference to a GObject (or to anything that g_object_ref/g_object_unref accept).
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;

  // Takes over a reference the caller already owns, such as a "transfer full" return value.
  static GObjectPtr adopt(T* object) {
    GObjectPtr owned;
    owned.object_ = object;
    return owned;
  }
  // Takes a reference of its own to an object that someone else owns.
  static GObjectPtr retain(T* object) {
    if (object != nullptr) g_object_ref(object);
    return adopt(object);
  }
  // Claims a newly made widget: sinks its floating reference, or adds one when there is none.
  static GObjectPtr sink(T* object) {
    if (object != nullptr) g_object_ref_sink(object);
    return adopt(object);
  }

  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectPtr& operator=(const GObjectPtr& other) {
    if (this != &other) *this = retain(other.object_);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  T* object_ = nullptr;
};

}  // namespace brelm::shell::gtk
