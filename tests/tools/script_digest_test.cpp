/*
 * Checks that script_digest yields the quoted base64 SHA-256 source form, and that the generated
 * fixture table's single global digest matches its decoded script.
 */
#include "embed_files/script_digest.h"

#include <gtest/gtest.h>

#include "fixture_files.h"

namespace paneloom::tools {
namespace {

TEST(ScriptDigest, is_the_quoted_base64_sha256_source) {
  // Known SHA-256 vectors, in the content-security source form.
  EXPECT_EQ(script_digest("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  EXPECT_EQ(script_digest(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // 53 characters: two quotes, seven for "sha256-", and 44 base64 characters for the 32 digest
  // bytes.
  EXPECT_EQ(script_digest(std::string("a\0b", 3)).size(), 53u);
  // The embedded NUL is hashed too, so the input is not cut short at it.
  EXPECT_NE(script_digest(std::string("a\0b", 3)), script_digest("a"));
}

TEST(ScriptDigest, the_global_digest_table_holds_the_digest_of_the_decoded_script) {
  const auto files = generated::fixture_files();
  // The fixture brings exactly one global script and no per-page ones.
  ASSERT_EQ(files.digests.global.size(), 1u);
  EXPECT_TRUE(files.digests.per_page.empty());
  EXPECT_EQ(files.digests.global.front(), script_digest(generated::fixture_text("assets/index-fixture.js")));
  EXPECT_EQ(files.digests.global.front().size(), 53u);
}

}  // namespace
}  // namespace paneloom::tools
