#include <sys/stat.h>

#include <algorithm>

#include "platform/os/paths.h"

namespace paneloom::os {

std::string native_path(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

bool is_file(std::string_view path) {
  struct stat info {};
  if (::stat(native_path(path).c_str(), &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}

}  // namespace paneloom::os
