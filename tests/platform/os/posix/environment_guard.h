#pragma once
// Restores the whole process environment when the test ends, so tests may change it freely.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace paneloom::testing {

inline std::vector<std::string> environment_entries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

inline std::string entry_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

class EnvironmentGuard {
 public:
  EnvironmentGuard() : saved_(environment_entries()) {}
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  ~EnvironmentGuard() {
    for (const auto& entry : environment_entries()) ::unsetenv(entry_name(entry).c_str());
    for (const auto& entry : saved_) {
      const auto equals = entry.find('=');
      ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }

  void set(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

  /** `before`, a byte that is not UTF-8, then `after`: present, but not text. */
  void set_not_text(const std::string& name, const std::string& before, const std::string& after = "") {
    set(name, before + "\xFF" + after);
  }

  /** Removes every variable whose name equals `name` ignoring ASCII case. */
  void unset_every_spelling(const std::string& name) {
    for (const auto& entry : environment_entries()) {
      const std::string other = entry_name(entry);
      if (other.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < name.size(); ++i)
        same = same && std::tolower(static_cast<unsigned char>(other[i])) ==
                           std::tolower(static_cast<unsigned char>(name[i]));
      if (same) ::unsetenv(other.c_str());
    }
  }

 private:
  std::vector<std::string> saved_;
};

}  // namespace paneloom::testing
