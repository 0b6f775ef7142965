#pragma once
// Owns one reference to a GObject (GTK side only).
#include <glib-object.h>

#include <utility>

namespace paneloom::platform::window {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  /** Takes over a reference the caller owns (a constructor's or a `_new` function's result). */
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  /** Adds a reference of its own. */
  static GObjectPtr share(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

}  // namespace paneloom::platform::window
