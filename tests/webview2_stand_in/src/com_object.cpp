#include "com_object.h"

#include <map>
#include <mutex>
#include <string>

#include "engine_link.h"

namespace paneloom::webview2_stand_in {

namespace {

std::atomic<long> live{0};
std::mutex retired_lock;
std::map<const void*, const char*> retired_names;

const char* retired_name(const void* object) {
  const std::lock_guard<std::mutex> hold(retired_lock);
  const auto found = retired_names.find(object);
  return found == retired_names.end() ? "object" : found->second;
}

// Every method of a released object lands here: under the x64 convention the caller cleans up, so
// one function serves every signature; it answers as a failed HRESULT (or a count of 0).
HRESULT STDMETHODCALLTYPE used_after_release(void* object) {
  record({{"kind", "used_after_release"}, {"object", retired_name(object)}});
  return E_UNEXPECTED;
}

struct RetiredTable {
  void* entries[512];
  RetiredTable() {
    for (void*& entry : entries) entry = reinterpret_cast<void*>(&used_after_release);
  }
};
RetiredTable retired_table;

}  // namespace

long live_objects() { return live.load(); }

void count_made() { ++live; }

void retire(void* object, const char* name) {
  {
    const std::lock_guard<std::mutex> hold(retired_lock);
    retired_names[object] = name;
  }
  *static_cast<void**>(object) = retired_table.entries;
  --live;
}

HRESULT not_implemented(const char* method) {
  record({{"kind", "not_implemented"}, {"method", method}});
  return E_NOTIMPL;
}

}  // namespace paneloom::webview2_stand_in
