#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <utility>

namespace brelm::shell::gtk {

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
// A string that GLib allocated and the receiver frees.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GVariantDeleter {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
// A GVariant the receiver owns a reference to, such as the reply of a D-Bus call.
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

// Owns the GError of a call: pass `out()` as the call's error argument, then read it.
class GErrorPtr {
 public:
  GErrorPtr() = default;
  GErrorPtr(GErrorPtr&& other) noexcept : error_(std::exchange(other.error_, nullptr)) {}
  GErrorPtr& operator=(GErrorPtr&& other) noexcept {
    if (this != &other) {
      reset();
      error_ = std::exchange(other.error_, nullptr);
    }
    return *this;
  }
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  ~GErrorPtr() { reset(); }

  GError** out() {
    reset();
    return &error_;
  }
  explicit operator bool() const { return error_ != nullptr; }
  std::string message() const { return error_ != nullptr ? error_->message : std::string(); }
  bool matches(GQuark domain, gint code) const { return g_error_matches(error_, domain, code); }

 private:
  void reset() {
    if (error_ != nullptr) g_error_free(std::exchange(error_, nullptr));
  }
  GError* error_ = nullptr;
};

}  // namespace brelm::shell::gtk
