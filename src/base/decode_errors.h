#pragma once
// The texts with which decoding a JSON argument or record fails.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace paneloom::base {

/**
 * A text between double quotes with its quotes, backslashes, tabs, line ends, NULs and unprintable
 * characters escaped: how every error text shows a received string.
 */
std::string quote_string(std::string_view text);

/** How a received JSON value is told in an error: "integer `5`", "string \"a\"", "map", … */
std::string describe(const nlohmann::json& value);

std::string invalid_type(const nlohmann::json& received, std::string_view expected);
std::string invalid_value(const nlohmann::json& received, std::string_view expected);
std::string invalid_length(std::size_t count, std::string_view expected);
std::string missing_field(std::string_view name);
std::string unknown_variant(std::string_view received, std::string_view expected);

}  // namespace paneloom::base
