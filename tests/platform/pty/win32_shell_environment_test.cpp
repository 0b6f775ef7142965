/*
 * Checks how the shell's base environment is built on Windows: `compose_base_environment` lays
 * machine-registered and then user-registered variables over the host's own. Names match without
 * regard to case through `VariableNameLess`, and entries come out in that order.
 * `read_registered_variables` reads values from a registry key and expands the expandable ones,
 * which is tested against a scratch key. `base_environment` joins the live process environment
 * with the real registry hives. `host_environment` must see changes made between calls.
 */
#include "platform/pty/win32_shell_environment.h"

#include <gtest/gtest.h>

#include "environment_guard.h"

namespace paneloom::platform::pty {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies the environment into a vector in iteration order, so a comparison checks the order of the
// entries as well as their contents.
Entries entries(const CommandEnvironment& env) { return Entries(env.begin(), env.end()); }

TEST(Win32ShellEnvironment, registered_variables_lie_over_the_host_and_the_users_path_is_appended) {
  const struct {
    const char* row;
    Environment host;
    std::vector<RegisteredVariable> machine;
    std::vector<RegisteredVariable> user;
    Entries expected;  // in block order
  } rows[] = {
      {"host alone", {{"B", "2"}, {"a", "1"}}, {}, {}, {{"a", "1"}, {"B", "2"}}},
      {"machine replaces and brings its case", {{"Path", "h"}}, {{"PATH", "m"}}, {}, {{"PATH", "m"}}},
      {"machine USERNAME is left out in any case",
       {{"USERNAME", "me"}},
       {{"UserName", "SYSTEM"}, {"OS", "Windows_NT"}},
       {},
       {{"OS", "Windows_NT"}, {"USERNAME", "me"}}},
      {"user replaces", {{"TEMP", "h"}}, {{"Temp", "m"}}, {{"temp", "u"}}, {{"temp", "u"}}},
      {"user PATH is appended to the machine's",
       {{"Path", "h"}},
       {{"Path", "C:\\m"}},
       {{"PATH", "C:\\u"}},
       {{"Path", "C:\\m;C:\\u"}}},
      {"user PATH without another", {}, {}, {{"path", "C:\\u"}}, {{"path", "C:\\u"}}},
      {"user USERNAME is kept", {{"USERNAME", "me"}}, {}, {{"USERNAME", "you"}}, {{"USERNAME", "you"}}},
      {"order ignores case",
       {{"b", "1"}, {"A", "2"}, {"_x", "3"}},
       {},
       {},
       {{"_x", "3"}, {"A", "2"}, {"b", "1"}}},
  };
  // Streaming the row's label names the failing case, since all rows share one assertion.
  for (const auto& row : rows)
    EXPECT_EQ(entries(compose_base_environment(row.host, row.machine, row.user)), row.expected) << row.row;
}

// The test requires "_" to sort before both "a" and "A", so names must be compared after folding
// to lower case. The byte 0x5F lies below 'a' (0x61) but above 'A' (0x41). Non-ASCII names such as
// the two-byte one must sort after ASCII letters.
TEST(Win32ShellEnvironment, names_match_without_regard_to_case_beyond_ascii) {
  const VariableNameLess less;
  const struct {
    const char* left;
    const char* right;
    bool same;
  } cases[] = {
      {"Path", "PATH", true},
      {"path", "PATHEXT", false},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},  // ÉTÉ and été
      {"A", "B", false},
      {"", "", true},
  };
  for (const auto& [left, right, same] : cases)
    EXPECT_EQ(!less(left, right) && !less(right, left), same) << left << " " << right;
  EXPECT_TRUE(less("_", "a"));
  EXPECT_TRUE(less("_", "A"));
  EXPECT_TRUE(less("z", "\xC3\xA9"));
}

// The variable must appear in a read taken while the guard is alive and be gone from a read taken
// after the guard's scope closes. This shows that no earlier read is cached.
TEST(Win32ShellEnvironment, the_host_environment_is_read_at_each_call) {
  {
    testing::EnvironmentGuard guard;
    guard.set("Paneloom_Read", "\xC3\xA9t\xC3\xA9");
    const Environment env = host_environment();
    ASSERT_EQ(env.count("Paneloom_Read"), 1u);
    EXPECT_EQ(env.at("Paneloom_Read"), "\xC3\xA9t\xC3\xA9");
  }
  EXPECT_EQ(host_environment().count("Paneloom_Read"), 0u);
}

// A key of the test's own under the user's hive, removed at the end.
class ScratchKey {
 public:
  // Deletes any tree left behind by an earlier run before creating the key, so stale values cannot
  // show up in what the tests read. The results of the registry calls are not checked.
  ScratchKey() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kPath);
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;
  ~ScratchKey() {
    ::RegCloseKey(key_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kPath);
  }

  // The byte count includes the terminating null; for example, "ab" is written as (2 + 1) * 2 = 6
  // bytes.
  void text(const wchar_t* name, DWORD type, const std::wstring& value) {
    ::RegSetValueExW(key_, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  void number(const wchar_t* name, DWORD value) {
    ::RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }

  static constexpr const wchar_t* kPath = L"Software\\PaneloomTest\\Environment";

 private:
  HKEY key_ = nullptr;
};

// A REG_SZ value is returned literally even when it holds a %VAR% reference. A REG_EXPAND_SZ value
// is expanded against the process environment, with an unknown %VAR% left as written. The DWORD
// value is left out, and a 5000-character value must come back whole.
TEST(Win32ShellEnvironment, registered_texts_are_read_and_expandable_ones_expanded) {
  testing::EnvironmentGuard guard;
  guard.set("PANELOOM_HOME", "C:\\home");
  ScratchKey key;
  key.text(L"Plain", REG_SZ, L"%PANELOOM_HOME%\\plain");
  key.text(L"Expanded", REG_EXPAND_SZ, L"%PANELOOM_HOME%\\bin;%PANELOOM_NOWHERE%");
  key.number(L"Number", 7);
  key.text(L"Long", REG_SZ, std::wstring(5000, L'x'));
  std::vector<std::pair<std::string, std::string>> read;
  for (auto& [name, value] : read_registered_variables(HKEY_CURRENT_USER, ScratchKey::kPath))
    read.emplace_back(name, value);
  // Sorted because the test does not rely on the order in which values are enumerated.
  std::sort(read.begin(), read.end());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Expanded", "C:\\home\\bin;%PANELOOM_NOWHERE%"},
      {"Long", std::string(5000, 'x')},
      {"Plain", "%PANELOOM_HOME%\\plain"},
  };
  EXPECT_EQ(read, expected);
}

TEST(Win32ShellEnvironment, a_missing_key_has_no_variables) {
  EXPECT_TRUE(read_registered_variables(HKEY_CURRENT_USER, L"Software\\PaneloomTest\\Nowhere").empty());
}

TEST(Win32ShellEnvironment, the_base_environment_holds_the_host_and_the_registered_variables) {
  testing::EnvironmentGuard guard;
  guard.set("PANELOOM_BASE", "here");
  const CommandEnvironment env = base_environment();
  // The lookup uses a differently cased name, while `find` must return the spelling stored when
  // the variable was set.
  ASSERT_EQ(env.count("panelooM_base"), 1u);
  EXPECT_EQ(env.find("PANELOOM_BASE")->first, "PANELOOM_BASE");
  // Both hives hold variables on every system; the machine's PATH comes first in the composed one.
  ASSERT_EQ(env.count("PATH"), 1u);
  const auto machine = read_registered_variables(
      HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager\\Environment");
  const auto machine_path = std::find_if(
      machine.begin(), machine.end(),
      [](const RegisteredVariable& variable) { return _stricmp(variable.name.c_str(), "PATH") == 0; });
  ASSERT_NE(machine_path, machine.end());
  // `rfind` with position 0 can only match at the start, so this is a starts-with test of the
  // machine's PATH against the composed one.
  EXPECT_EQ(env.find("PATH")->second.rfind(machine_path->value, 0), 0u) << env.find("PATH")->second;
}

}  // namespace
}  // namespace paneloom::platform::pty
