#include "platform/pty/win32_shell_environment.h"

#include <algorithm>

#include "platform/os/os_error.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::pty {
namespace {

constexpr const wchar_t* kMachineVariables =
    L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const wchar_t* kUserVariables = L"Environment";

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::wstring lower_case(std::string_view text) {
  // Bytes that are not UTF-8 compare by their values, each as one character.
  std::wstring wide = platform::os::to_utf16(text).value_or(std::wstring(text.begin(), text.end()));
  if (wide.empty()) return wide;
  std::wstring lower(wide.size(), L'\0');
  const int written =
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), static_cast<int>(wide.size()),
                      lower.data(), static_cast<int>(lower.size()), nullptr, nullptr, 0);
  // Lower-casing keeps the length; should the system refuse, the name compares as written.
  return written == static_cast<int>(wide.size()) ? lower : wide;
}

bool same_variable(std::string_view left, std::string_view right) {
  const VariableNameLess less;
  return !less(left, right) && !less(right, left);
}

std::wstring expanded(const std::wstring& value) {
  std::wstring out(value.size() + 1, L'\0');
  for (;;) {
    const DWORD needed =
        ::ExpandEnvironmentStringsW(value.c_str(), out.data(), static_cast<DWORD>(out.size()));
    if (needed == 0) return value;
    if (needed <= out.size()) {
      out.resize(needed - 1);
      return out;
    }
    out.resize(needed);
  }
}

// The registry's own handle type, closed on every path.
struct RegistryKey {
  HKEY key = nullptr;
  ~RegistryKey() {
    if (key) ::RegCloseKey(key);
  }
};

}  // namespace

bool VariableNameLess::operator()(std::string_view left, std::string_view right) const {
  if (is_ascii(left) && is_ascii(right))
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char a, char b) { return ascii_lower(a) < ascii_lower(b); });
  return lower_case(left) < lower_case(right);
}

Environment host_environment() {
  Environment env;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (!block) return env;
  for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // Names may begin with "=" (the drives' current folders), so the separator is looked for after it.
    const auto equals = text.find(L'=', 1);
    if (equals == std::wstring_view::npos) continue;
    // A variable with no UTF-8 form is left out, as the host's own lookups leave it out.
    auto name = platform::os::to_utf8(text.substr(0, equals));
    auto value = platform::os::to_utf8(text.substr(equals + 1));
    if (name && value) env.insert_or_assign(std::move(*name), std::move(*value));
  }
  ::FreeEnvironmentStringsW(block);
  return env;
}

std::vector<RegisteredVariable> read_registered_variables(HKEY root, const wchar_t* subkey) {
  std::vector<RegisteredVariable> variables;
  RegistryKey key;
  if (::RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key.key) != ERROR_SUCCESS) return variables;
  DWORD name_capacity = 0;
  DWORD data_capacity = 0;
  if (::RegQueryInfoKeyW(key.key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &name_capacity, &data_capacity, nullptr, nullptr) != ERROR_SUCCESS)
    return variables;
  std::wstring name(name_capacity + 1, L'\0');
  std::vector<BYTE> data(data_capacity + sizeof(wchar_t));
  for (DWORD index = 0;;) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG status =
        ::RegEnumValueW(key.key, index, name.data(), &name_size, nullptr, &type, data.data(), &data_size);
    if (status == ERROR_MORE_DATA) {
      // Grown by another writer meanwhile: read this value again with room for it.
      name.resize(std::max<std::size_t>(name.size() * 2, 256));
      data.resize(std::max<std::size_t>(data.size() * 2, data_size + sizeof(wchar_t)));
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    ++index;
    if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
    std::wstring value(reinterpret_cast<const wchar_t*>(data.data()), data_size / sizeof(wchar_t));
    // Stored texts normally end in a NUL, but nothing makes them.
    value.resize(std::min(value.size(), value.find(L'\0')));
    if (type == REG_EXPAND_SZ) value = expanded(value);
    auto name_text = platform::os::to_utf8(std::wstring_view(name.data(), name_size));
    auto value_text = platform::os::to_utf8(value);
    if (name_text && value_text) variables.push_back({std::move(*name_text), std::move(*value_text)});
  }
  return variables;
}

CommandEnvironment compose_base_environment(const Environment& host,
                                            const std::vector<RegisteredVariable>& machine,
                                            const std::vector<RegisteredVariable>& user) {
  CommandEnvironment env;
  for (const auto& [name, value] : host) assign_variable(env, name, value);
  for (const auto& variable : machine)
    if (!same_variable(variable.name, "USERNAME")) assign_variable(env, variable.name, variable.value);
  for (const auto& variable : user) {
    if (auto path = env.find("PATH"); path != env.end() && same_variable(variable.name, "PATH")) {
      path->second += ";" + variable.value;
      continue;
    }
    assign_variable(env, variable.name, variable.value);
  }
  return env;
}

// No fixed limit on the block as a whole: this one only keeps a value from growing past memory.
std::size_t environment_limit() { return std::size_t{32} << 20; }

std::string environment_too_large_text() { return platform::os::os_error_text(ERROR_NOT_ENOUGH_MEMORY); }

CommandEnvironment base_environment() {
  return compose_base_environment(host_environment(),
                                  read_registered_variables(HKEY_LOCAL_MACHINE, kMachineVariables),
                                  read_registered_variables(HKEY_CURRENT_USER, kUserVariables));
}

}  // namespace paneloom::platform::pty
