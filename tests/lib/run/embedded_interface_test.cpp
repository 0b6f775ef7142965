#include "lib/run/embedded_interface.h"

#include <gtest/gtest.h>

#include "embed_files/script_digest.h"
#include "shell/file_server.h"

namespace paneloom::shell {
namespace {

const EmbeddedFile* only_entry(std::span<const EmbeddedFile> table, std::string_view prefix,
                               std::string_view suffix) {
  const EmbeddedFile* found = nullptr;
  for (const EmbeddedFile& file : table) {
    if (!file.key.starts_with(prefix) || !file.key.ends_with(suffix)) continue;
    EXPECT_EQ(found, nullptr) << "a second " << suffix << ": " << file.key;
    found = &file;
  }
  return found;
}

TEST(EmbeddedInterface, holds_the_page_and_its_script_and_stylesheet) {
  const auto files = generated::embedded_interface_files();
  EXPECT_LE(files.table.size(), 3u);
  EXPECT_NE(find_file(files.table, "/index.html"), nullptr);
  const EmbeddedFile* script = only_entry(files.table, "/assets/index-", ".js");
  ASSERT_NE(script, nullptr);

  auto page = serve_request(files.table, "/");
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value().key, "/index.html");
  EXPECT_NE(page.value().bytes.find(std::string(script->key)), std::string::npos)
      << "the page loads the script";
  if (const EmbeddedFile* style = only_entry(files.table, "/assets/index-", ".css")) {
    EXPECT_NE(page.value().bytes.find(std::string(style->key)), std::string::npos)
        << "the page loads the stylesheet";
  }
}

TEST(EmbeddedInterface, the_global_digest_is_the_one_of_the_served_script) {
  const auto files = generated::embedded_interface_files();
  const EmbeddedFile* script = only_entry(files.table, "/assets/index-", ".js");
  ASSERT_NE(script, nullptr);
  auto served = serve_request(files.table, script->key);
  ASSERT_TRUE(served.ok()) << served.error();
  EXPECT_EQ(served.value().content_type, "text/javascript; charset=utf-8");
  ASSERT_EQ(files.digests.global.size(), 1u);
  EXPECT_EQ(files.digests.global.front(), tools::script_digest(served.value().bytes));
  EXPECT_EQ(files.digests.global.front().size(), 53u);
  EXPECT_TRUE(files.digests.per_page.empty());
}

TEST(EmbeddedInterface, unknown_paths_serve_the_page) {
  auto served = serve_request(generated::embedded_interface_files().table, "/no/such/file.js");
  ASSERT_TRUE(served.ok()) << served.error();
  EXPECT_EQ(served.value().key, "/index.html");
  EXPECT_EQ(served.value().content_type, "text/html; charset=utf-8");
}

}  // namespace
}  // namespace paneloom::shell
