#include <sys/stat.h>

#include <algorithm>

#include "platform/os/paths.h"

namespace paneloom::platform::os {

std::string child_path(std::string_view base, std::string_view name) {
  std::string joined(base);
  if (!base.empty() && base.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// A "\\" may be part of a POSIX name: nothing is translated.
std::string native_path(std::string_view path) { return std::string(path); }

bool is_file(std::string_view path) {
  // Windows program paths, made with join_path: their "\\" separate folders.
  std::string probed(path);
  std::replace(probed.begin(), probed.end(), '\\', '/');
  struct stat info {};
  if (::stat(probed.c_str(), &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}

}  // namespace paneloom::platform::os
