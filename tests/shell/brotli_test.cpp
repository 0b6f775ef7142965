/*
 * Round-trips text through the Brotli encoder into brotli_decompress and checks the exact error
 * text for malformed input. compress sizes its buffer with BrotliEncoderMaxCompressedSize, then
 * trims it to the length the encoder reports back.
 */
#include "shell/brotli.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

namespace paneloom::shell {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

TEST(Brotli, decodes_a_stream_larger_than_its_chunk_in_whole) {
  std::string text;
  // As an example, i = 2 gives 15838 % 10007 = 5831. The 50000 numbers with commas make the text
  // pass 200 KiB.
  for (int i = 0; i < 50000; ++i) text += std::to_string(i * 7919 % 10007) + ",";
  ASSERT_GT(text.size(), 200u * 1024);
  auto decoded = brotli_decompress(compress(text));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value(), text);
}

TEST(Brotli, decodes_the_empty_file) {
  auto decoded = brotli_decompress(compress(""));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value(), "");
}

TEST(Brotli, reports_damaged_truncated_and_trailing_input) {
  const std::string text(10000, 'x');
  auto stream = compress(text + "tail of the text");
  auto truncated = stream;
  truncated.resize(truncated.size() / 2);
  auto trailing = stream;
  trailing.push_back(0);
  const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00};

  // Half a stream, and likewise empty input, count as truncated. One extra zero byte after a
  // complete stream is trailing data. Garbage is matched only by prefix, since its message may
  // carry more detail.
  EXPECT_EQ(brotli_decompress(truncated).error(), "truncated Brotli stream");
  EXPECT_EQ(brotli_decompress(trailing).error(), "trailing bytes after the Brotli stream");
  EXPECT_TRUE(brotli_decompress(garbage).error().starts_with("damaged Brotli stream"));
  EXPECT_EQ(brotli_decompress({}).error(), "truncated Brotli stream");
}

}  // namespace
}  // namespace paneloom::shell
