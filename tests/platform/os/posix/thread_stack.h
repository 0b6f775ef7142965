#pragma once
// The stack the calling thread was given.
#include <pthread.h>

#include <cstddef>

namespace paneloom::testing {

inline std::size_t current_thread_stack_bytes() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  std::size_t bytes = 0;
  pthread_attr_getstacksize(&attributes, &bytes);
  pthread_attr_destroy(&attributes);
  return bytes;
}

}  // namespace paneloom::testing
