/*
 * Adds a UTF-8 check to read_file and builds the refusal text for a file that is not regular.
 */
#include "platform/os/files.h"

#include "platform/os/utf8.h"

namespace paneloom::platform::os {

Result<std::optional<std::string>> read_text_file(std::string_view path) {
  auto read = read_file(path);
  // Only bytes actually read are checked; an absent file or a failed read passes through
  // unchanged.
  if (read && read.value() && !is_valid_utf8(*read.value())) return Err{"stream did not contain valid UTF-8"};
  return read;
}

Err not_a_regular_file(std::string_view path) { return Err{"not a regular file: " + std::string(path)}; }

}  // namespace paneloom::platform::os
