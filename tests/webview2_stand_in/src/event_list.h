#pragma once
// The handlers added to one event, each with its token; raised in the order they were added.
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace paneloom::webview2_stand_in {

template <class Handler>
class EventList {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) return E_POINTER;
    token->value = next_++;
    handlers_.emplace_back(token->value, handler);
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }
  template <class... Args>
  void raise(Args... args) {
    const auto handlers = handlers_;  // a handler may remove itself or another
    for (const auto& [token, handler] : handlers) handler->Invoke(args...);
  }
  bool empty() const { return handlers_.empty(); }
  void clear() { handlers_.clear(); }

 private:
  std::vector<std::pair<std::int64_t, Microsoft::WRL::ComPtr<Handler>>> handlers_;
  std::int64_t next_ = 1;
};

}  // namespace paneloom::webview2_stand_in
