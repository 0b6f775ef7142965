/*
 * Writes a program and its arguments as one command line, and an optional directory as Some(...)
 * or None, for error texts. quote_argument holds back each run of backslashes until it sees what
 * follows it.
 */
#include "platform/pty/command_text.h"

#include "base/decode_errors.h"

namespace paneloom::platform::pty {

std::string quote_argument(std::string_view text) {
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // For a\"b, the one held backslash becomes 1*2+1 = 3 before the quote.
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string command_line_text(std::string_view program, const std::vector<std::string>& args) {
  std::string line = quote_argument(program);
  for (const auto& arg : args) line += ' ' + quote_argument(arg);
  return line;
}

std::string cwd_text(const std::optional<std::string>& directory) {
  return directory ? "Some(" + base::quote_string(*directory) + ")" : "None";
}

}  // namespace paneloom::platform::pty
