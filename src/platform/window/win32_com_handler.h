#pragma once
// Completion and event handlers for COM callers (WebView2) made from a function: the IUnknown of
// a one-method interface, counted atomically, deleted with its last reference. mingw-w64 has no
// wrl/implements.h, so this is our own.
#include <unknwn.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <utility>

namespace paneloom::platform::window {

template <class Interface, class Method = decltype(&Interface::Invoke)>
class ComHandler;

// COM interfaces have no virtual destructor by design: their objects end themselves in Release, as
// this one does, with its own (final) type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class Interface, class Owner, class... Args>
class ComHandler<Interface, HRESULT (Owner::*)(Args...)> final : public Interface {
 public:
  ComHandler(const IID& iid, std::function<HRESULT(Args...)> invoke)
      : iid_(iid), invoke_(std::move(invoke)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    return invoke_ ? invoke_(std::forward<Args>(args)...) : S_OK;
  }

 private:
  ~ComHandler() = default;

  const IID& iid_;
  std::atomic<ULONG> references_{1};
  std::function<HRESULT(Args...)> invoke_;
};
#pragma GCC diagnostic pop

/**
 * Takes over the one reference `object` came with. (mingw-w64's ComPtr::Attach adds a reference,
 * unlike the platform's, so it would leak it.)
 */
template <class Interface>
Microsoft::WRL::ComPtr<Interface> adopt_com(Interface* object) {
  Microsoft::WRL::ComPtr<Interface> held(object);
  if (object != nullptr) object->Release();
  return held;
}

/** A handler for `Interface` (whose IID is `iid`) calling `invoke`; the caller holds one reference. */
template <class Interface, class Invoke>
Microsoft::WRL::ComPtr<Interface> com_handler(const IID& iid, Invoke&& invoke) {
  return adopt_com<Interface>(new ComHandler<Interface>(iid, std::forward<Invoke>(invoke)));
}

}  // namespace paneloom::platform::window
