#include <pthread.h>

#include "platform/os/os_error.h"
#include "platform/os/thread.h"

namespace paneloom::platform::os {

namespace {

struct ThreadStart {
  std::string name;
  const std::function<void()>* body;
};

void* thread_main(void* data) {
  const auto& start = *static_cast<ThreadStart*>(data);
  // The kernel keeps 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), start.name.substr(0, 15).c_str());
  (*start.body)();
  return nullptr;
}

void* detached_main(void* data) {
  const std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(data));
  body->run();
  return nullptr;
}

}  // namespace

Status run_on_thread(const std::string& name, std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) return os_error(error);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  ThreadStart start{name, &body};
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, &thread_main, &start);
  pthread_attr_destroy(&attributes);
  if (error != 0) return os_error(error);
  // The thread only reads `start` and `body`, both alive until it has been joined here.
  pthread_join(thread, nullptr);
  return ok_status();
}

Status start_detached_thread(std::size_t stack_bytes, std::unique_ptr<ThreadBody> body) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) return os_error(error);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  if (error == 0) error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread{};
  // The thread owns the body once it has started; until then the caller does.
  if (error == 0) error = pthread_create(&thread, &attributes, &detached_main, body.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) return os_error(error);
  body.release();
  return ok_status();
}

}  // namespace paneloom::platform::os
