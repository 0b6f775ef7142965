#pragma once
// The IUnknown of the stand-in's objects: counted references, the interfaces each answers to, a count
// of the live objects, and a released object's calls caught instead of running on freed memory.
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <initializer_list>
#include <vector>

#include "webview2_unimplemented.h"

namespace paneloom::webview2_stand_in {

/** The stand-in's objects made and not yet released, over the whole process. */
long live_objects();

/**
 * Ends an object at its last Release: `drop` lets go of what it holds, then its table of methods is
 * swapped for one whose every entry records a use after release, so a caller keeping a stale pointer
 * is caught (the memory is kept: a test program's few objects).
 */
void retire(void* object, const char* name);
void count_made();

// COM interfaces have no virtual destructor by design; these objects end in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class Base>
class ComObject : public Base {
 public:
  ComObject(const char* name, std::initializer_list<const IID*> interfaces)
      : name_(name), interfaces_(interfaces) {
    count_made();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID* served : interfaces_) known = known || IsEqualIID(iid, *served);
    if (!known) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Base*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      drop();
      retire(this, name_);
    }
    return left;
  }

 protected:
  // Never deleted: retired at the last Release.
  ~ComObject() = default;
  /** Lets go of the objects and handlers this one holds; at its last Release. */
  virtual void drop() {}

 private:
  const char* name_;
  std::vector<const IID*> interfaces_;
  std::atomic<ULONG> references_{1};
};
#pragma GCC diagnostic pop

/** Takes over the one reference a new object comes with. */
template <class Object>
Microsoft::WRL::ComPtr<Object> adopt(Object* object) {
  Microsoft::WRL::ComPtr<Object> held;
  *held.GetAddressOf() = object;  // mingw-w64's Attach adds a reference
  return held;
}

}  // namespace paneloom::webview2_stand_in
