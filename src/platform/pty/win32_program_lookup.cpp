/*
 * Resolves a program name to a file the way Windows shells do. resolve_program splits PATH into
 * entries with split_path_list and joins each entry to the program, unless the program is rooted
 * or names a drive. For each entry it tries the name as given first, then with_extension applied
 * with each PATHEXT entry in order. The first candidate that is a file wins; if none is, the
 * program comes back unchanged.
 */
#include "platform/pty/win32_program_lookup.h"

#include "platform/os/paths.h"

namespace paneloom::platform::pty {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Rooted or on a drive of its own: joining it to an entry gives it unchanged.
bool stands_alone(std::string_view program) {
  // "\tool" and "C:tool" both count, so neither is put under a PATH entry.
  return (!program.empty() && is_separator(program.front())) || (program.size() >= 2 && program[1] == ':');
}

std::string join_entry(std::string_view entry, std::string_view program) {
  return stands_alone(program) ? std::string(program) : platform::os::join_path(entry, program);
}

std::vector<std::string> extensions(const CommandEnvironment& env) {
  const auto found_pathext = env.find("PATHEXT");
  if (found_pathext == env.end()) return {"EXE"};
  const std::string& pathext = found_pathext->second;
  std::vector<std::string> found;
  std::size_t start = 0;
  // Using <= lets the last entry, after the final ';', be read too. For example, ".COM;;.BAT"
  // gives COM and BAT, since empty entries are dropped. A PATHEXT that is set but empty gives no
  // extensions, so only the bare names are tried.
  while (start <= pathext.size()) {
    std::size_t end = pathext.find(';', start);
    if (end == std::string::npos) end = pathext.size();
    std::string_view entry(pathext.data() + start, end - start);
    if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
    if (!entry.empty()) found.emplace_back(entry);
    start = end + 1;
  }
  return found;
}

}  // namespace

std::vector<std::string> split_path_list(std::string_view list) {
  // Starting with one empty entry means an empty list gives one empty entry, and "a;;b" gives "a",
  // "", "b".
  std::vector<std::string> entries(1);
  bool quoted = false;
  for (char c : list) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

std::string with_extension(std::string_view path, std::string_view extension) {
  std::size_t name_start = path.size();
  while (name_start > 0 && !is_separator(path[name_start - 1])) --name_start;
  const std::string_view name = path.substr(name_start);
  if (name.empty() || name == "." || name == "..") return std::string(path);
  // A leading dot starts the name, not an extension.
  const std::size_t dot = name.rfind('.');
  // "C:\bin\tool.cmd" with "EXE" gives "C:\bin\tool.EXE". "C:\bin\.profile" gives
  // "C:\bin\.profile.EXE".
  const std::size_t stem_end = dot == std::string_view::npos || dot == 0 ? path.size() : name_start + dot;
  return std::string(path.substr(0, stem_end)) + "." + std::string(extension);
}

std::string resolve_program(const std::string& program, const CommandEnvironment& env) {
  const auto path = env.find("PATH");
  if (path == env.end()) return program;
  const std::vector<std::string> extension_list = extensions(env);
  for (const auto& entry : split_path_list(path->second)) {
    const std::string candidate = join_entry(entry, program);
    // The bare candidate is tried before any extension is added.
    if (platform::os::is_file(candidate)) return candidate;
    for (const auto& extension : extension_list)
      if (std::string with = with_extension(candidate, extension); platform::os::is_file(with)) return with;
  }
  return program;
}

}  // namespace paneloom::platform::pty
