/*
 * Checks how a request path is mapped to an entry of the generated fixture table. resolve_request
 * percent-decodes the path, drops empty and "." segments, tries the exact key, then the key with
 * ".html" and then with "/index.html" appended, and otherwise falls back to "/index.html".
 * find_file matches keys byte for byte, and serve_request returns the chosen entry's bytes and
 * content type. The parameterised suite pairs each request with the key it must land on, and the
 * fixture sources on disk are the reference for the served bytes.
 */
#include "shell/embedded_files.h"

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "shell/file_server.h"

namespace paneloom::shell {
namespace {

// One parameter case: the raw request text and the key the resolved entry must carry.
struct Resolution {
  const char* request;
  const char* key;
};

// Names each case by its request, so test names stay the same from run to run.
void PrintTo(const Resolution& resolution, std::ostream* out) { *out << '"' << resolution.request << '"'; }

// Adds nothing to the base fixture; each test reads its case through GetParam.
class RequestResolution : public ::testing::TestWithParam<Resolution> {};

TEST_P(RequestResolution, serves_the_entry_the_rules_choose) {
  // ASSERT rather than EXPECT, so a missing entry ends the test before the key comparison
  // dereferences a null pointer.
  const EmbeddedFile* file = resolve_request(generated::fixture_files().table, GetParam().request);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->key, GetParam().key);
}

// "/About" shows that lookups keep letter case, "/assets/" has neither an exact key nor an index
// entry, and "/../index.html" is not resolved through its parent segment, so all three fall back
// to the page.
INSTANTIATE_TEST_SUITE_P(
    Paths, RequestResolution,
    ::testing::Values(
        // empty and root mean the page
        Resolution{"", "/index.html"}, Resolution{"/", "/index.html"}, Resolution{"//", "/index.html"},
        Resolution{"/index.html", "/index.html"},
        // exact keys
        Resolution{"/assets/index-fixture.js", "/assets/index-fixture.js"},
        Resolution{"assets/index-fixture.css", "/assets/index-fixture.css"},
        // ".html" then "/index.html" appended
        Resolution{"/about", "/about.html"}, Resolution{"/about/", "/about.html"},
        Resolution{"/docs", "/docs/index.html"}, Resolution{"/docs/", "/docs/index.html"},
        // percent-decoded before the lookup
        Resolution{"/%61bout", "/about.html"},
        Resolution{"/assets%2Findex-fixture.js", "/assets/index-fixture.js"},
        // empty and "." segments name no folder
        Resolution{"/assets//index-fixture.js", "/assets/index-fixture.js"},
        Resolution{"/./about.html", "/about.html"}, Resolution{"/about//", "/about.html"},
        // anything else, also in another letter case, falls back to the page
        Resolution{"/About", "/index.html"}, Resolution{"/missing.js", "/index.html"},
        Resolution{"/assets/", "/index.html"}, Resolution{"/../index.html", "/index.html"}));

TEST(EmbeddedFiles, a_table_without_a_page_resolves_nothing_else_falls_back_to_nothing) {
  const EmbeddedFiles files = generated::fixture_files();
  // Copies every entry but the first, which the next line checks is the page. The fallback then
  // has nothing to return, so an unknown path gives null and serving it fails, while a key that is
  // still present resolves.
  const std::vector<EmbeddedFile> without_page(files.table.begin() + 1, files.table.end());
  ASSERT_EQ(files.table.front().key, "/index.html");
  EXPECT_EQ(resolve_request(without_page, "/missing"), nullptr);
  EXPECT_NE(resolve_request(without_page, "/about"), nullptr);
  EXPECT_FALSE(serve_request(without_page, "/missing").ok());
}

TEST(EmbeddedFiles, lookup_compares_keys_as_exact_bytes) {
  const auto table = generated::fixture_files().table;
  EXPECT_NE(find_file(table, "/about.html"), nullptr);
  EXPECT_EQ(find_file(table, "/ABOUT.HTML"), nullptr);
  EXPECT_EQ(find_file(table, "about.html"), nullptr);
  EXPECT_EQ(find_file(table, "/about.html "), nullptr);
}

// A '%' not followed by two hex digits is copied as it stands and decoding goes on at the next
// character, so "%%41" keeps the first '%' and decodes the second. A decoded zero byte stays in
// the result, which is why that expected value is built with an explicit length.
TEST(EmbeddedFiles, percent_decoding_keeps_malformed_escapes) {
  const std::pair<const char*, std::string> cases[] = {
      {"%41%62", "Ab"},
      {"%4", "%4"},
      {"%", "%"},
      {"%zz", "%zz"},
      {"%%41", "%A"},
      {"a%2fb", "a/b"},
      {"%00x", std::string("\0x", 2)},
  };
  for (const auto& [encoded, decoded] : cases) EXPECT_EQ(percent_decode(encoded), decoded) << encoded;
}

// The expected bytes are read from the fixture sources, so each served file must equal its source
// byte for byte. "/nowhere" checks that the fallback also carries the page's content type.
TEST(FileServer, serves_each_file_decoded_in_whole_with_its_content_type) {
  const struct {
    const char* request;
    const char* file;
    const char* type;
  } cases[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/assets/index-fixture.js", "assets/index-fixture.js", "text/javascript; charset=utf-8"},
      {"/assets/index-fixture.css", "assets/index-fixture.css", "text/css; charset=utf-8"},
      {"/nowhere", "index.html", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    auto served = serve_request(generated::fixture_files().table, c.request);
    ASSERT_TRUE(served.ok()) << served.error();
    EXPECT_EQ(served.value().bytes, generated::fixture_text(c.file)) << c.request;
    EXPECT_EQ(served.value().content_type, c.type) << c.request;
  }
}

}  // namespace
}  // namespace paneloom::shell
