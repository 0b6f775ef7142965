/*
 * Checks a declared http or https address by hand. A byte scan for spaces, control bytes and bad
 * percent escapes runs first. Then the scheme and its "//" are checked, and the authority is
 * narrowed down to a host and a port. Each step returns its first fault as text, and nothing means
 * the address passed.
 */
#include "lib/run/web_address.h"

#include <algorithm>
#include <cctype>

namespace paneloom::lib::run {

namespace {

// The cast to unsigned char keeps bytes above 0x7F from reaching the ctype functions as negative
// values.
bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

/** Percent signs must start a two-digit escape; spaces and control bytes are never part of one. */
std::optional<std::string> text_fault(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A bound of 0x20 covers the space as well as every control byte except DEL, which is tested
    // on its own.
    if (byte <= 0x20 || byte == 0x7F) return "contains a space or a control character";
    // A "%" too near the end fails on the size test before any byte past the text is read, as with
    // "a%4".
    if (text[i] == '%' && (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2])))
      return "contains an invalid percent escape";
  }
  return std::nullopt;
}

std::optional<std::string> port_fault(std::string_view port) {
  if (port.empty()) return std::nullopt;
  // Five digits keep stoul in range, but "99999" still passes this test and is refused on the next
  // line.
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit)) return "has an invalid port";
  if (std::stoul(std::string(port)) > 65535) return "has a port out of range";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> web_address_fault(std::string_view address) {
  if (auto fault = text_fault(address)) return fault;
  const auto colon = address.find(':');
  // A colon at position 0 means an empty scheme, so address[0] is only read when the text is not
  // empty.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(address[0])) return "not a web address";
  std::string scheme(address.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  if ((scheme != "http" && scheme != "https") || address.substr(colon + 1, 2) != "//")
    return "not a web address";

  std::string_view authority = address.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return "unterminated IPv6 address";
    host = authority.substr(1, close - 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return "has text after its IPv6 address";
    if (!rest.empty()) port = rest.substr(1);
    // Only the characters of the host are tested, not the form of the IPv6 address.
    if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
      return "has an invalid IPv6 address";
  } else if (const auto port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  if (auto fault = port_fault(port)) return fault;
  if (host.empty()) return "not a web address";
  return std::nullopt;
}

}  // namespace paneloom::lib::run
