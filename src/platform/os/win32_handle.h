#pragma once
// Owns one Windows handle and closes it when dropped.
#include <windows.h>

#include <utility>

namespace paneloom::platform::os {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  /** Takes a handle as CreateFileW answers it: INVALID_HANDLE_VALUE (or NULL) holds nothing. */
  explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr; }

  /** Closes now; false (with the last error set) when the system refused. */
  bool close() { return ::CloseHandle(std::exchange(handle_, nullptr)) != 0; }

 private:
  void reset() {
    if (handle_ != nullptr) ::CloseHandle(std::exchange(handle_, nullptr));
  }

  HANDLE handle_ = nullptr;
};

}  // namespace paneloom::platform::os
