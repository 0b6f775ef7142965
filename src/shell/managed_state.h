#pragma once
// The window shell's registry of host values, one per type, kept for the application's lifetime.
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace paneloom::shell {

class ManagedState {
 public:
  /** Registers a value; false when a value of that type is already registered. */
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return values_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  /** The registered value of that type, or nullptr. */
  template <class T>
  std::shared_ptr<T> get() const {
    auto found = values_.find(std::type_index(typeid(T)));
    if (found == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace paneloom::shell
