#include "pty/env_expansion.h"

namespace paneloom::pty {

std::string expand_env_value(std::string_view value, const platform::pty::Environment& lookup) {
  std::string out;
  out.reserve(value.size());
  std::size_t scan = 0;
  for (;;) {
    const std::size_t open = value.find("${", scan);
    if (open == std::string_view::npos) break;
    out.append(value.substr(scan, open - scan));
    const std::size_t name_start = open + 2;
    const std::size_t close = value.find('}', name_start);
    if (close == std::string_view::npos) {
      out.append("${");
      scan = name_start;
      continue;
    }
    const std::string_view name = value.substr(name_start, close - name_start);
    if (auto found = lookup.find(name); found != lookup.end())
      out.append(found->second);
    else
      out.append(value.substr(open, close + 1 - open));
    scan = close + 1;
  }
  out.append(value.substr(scan));
  return out;
}

}  // namespace paneloom::pty
