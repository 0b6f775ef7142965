/*
 * Decompresses a whole in-memory Brotli stream into a string. All input is given at once, and
 * output is drained through a 64 KiB chunk until the decoder reports an outcome.
 */
#include "shell/brotli.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace paneloom::shell {

Result<std::string> brotli_decompress(std::span<const std::uint8_t> stream) {
  // Owning the decoder in a unique_ptr destroys the instance on every return path.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return Err{"out of memory for the Brotli decoder"};

  std::string decoded;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, &next_out, nullptr);
    // Output from each call is appended before the result is examined, so the final piece is kept
    // on success.
    decoded.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Success with input left over means bytes after the stream's end, which are refused.
        if (available_in != 0) return Err{"trailing bytes after the Brotli stream"};
        return decoded;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The chunk was filled, so the loop runs again with fresh space.
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input was supplied from the start, so a need for more means the stream was cut
        // short.
        return Err{"truncated Brotli stream"};
      case BROTLI_DECODER_RESULT_ERROR:
        return Err{std::string("damaged Brotli stream: ") +
                   BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))};
    }
  }
}

}  // namespace paneloom::shell
