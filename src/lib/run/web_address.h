#pragma once
// Checking a declared web address ("http://host[:port][/path…]") without a URI library.
#include <optional>
#include <string>
#include <string_view>

namespace paneloom::lib::run {

/** Nothing when `address` is an http or https address with a host; otherwise what is wrong with it. */
std::optional<std::string> web_address_fault(std::string_view address);

}  // namespace paneloom::lib::run
