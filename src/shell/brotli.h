#pragma once
// Whole-buffer Brotli decoding for the embedded files.
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace paneloom::shell {

/** The decoded bytes of one complete Brotli stream; an error for a damaged or truncated stream. */
Result<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace paneloom::shell
