#pragma once
// The messages on a pane's output channel and their JSON text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace paneloom::pty {

/** One chunk of shell output, exactly as read. */
struct PtyData {
  std::vector<std::uint8_t> bytes;
};

/** The end of the shell; no code when waiting for it failed. */
struct PtyExit {
  std::optional<std::int32_t> code;
};

using PtyEvent = std::variant<PtyData, PtyExit>;

/** {"type":"data","bytes":[…]} or {"type":"exit","code":…}, without whitespace. */
std::string encode_pty_event(const PtyEvent& event);

/** A data message's JSON text around its array of byte values. */
inline constexpr std::string_view kPtyDataPrefix = R"({"type":"data","bytes":)";
inline constexpr std::string_view kPtyDataSuffix = "}";

/** The data message of `bytes`, written straight from the caller's buffer. */
std::string encode_pty_data(std::span<const std::uint8_t> bytes);

std::string encode_pty_exit(std::optional<std::int32_t> code);

}  // namespace paneloom::pty
