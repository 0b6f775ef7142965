#pragma once
// The messages on a pane's output channel and their JSON text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paneloom::pty {

/**
 * A data message's JSON text around its array of byte values: one chunk of shell output, exactly
 * as read, sent through `OutputChannel::send_with_bytes`.
 */
inline constexpr std::string_view kPtyDataPrefix = R"({"type":"data","bytes":)";
inline constexpr std::string_view kPtyDataSuffix = "}";

/** {"type":"exit","code":…}, without whitespace: the end of the shell; no code when waiting for it failed. */
std::string encode_pty_exit(std::optional<std::int32_t> code);

}  // namespace paneloom::pty
