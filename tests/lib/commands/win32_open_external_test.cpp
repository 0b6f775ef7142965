// Opening links on Windows: the shell's handler for web addresses. Under Wine that handler hands the
// address to the build machine's opener, here a recorder put first on its PATH by the suite.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "external_addresses.h"
#include "lib/commands/open_external.h"
#include "platform/os/os_error.h"
#include "support/eventually.h"
#include "temp_dir.h"

namespace paneloom::lib::commands {
namespace {

using testing::fs_path;
using testing::read_bytes;

const std::string kRecord = PANELOOM_OPENER_RECORD;

/** What the opener received for this address once it has run; empty when it never did. */
std::string open_and_record(const std::string& url) {
  std::error_code ignored;
  std::filesystem::remove(fs_path(kRecord), ignored);
  const auto opened = open_external(url);
  EXPECT_TRUE(opened.ok()) << url << ": " << (opened.ok() ? "" : opened.error());
  const auto recorded = testing::eventually([] { return std::filesystem::exists(fs_path(kRecord)); });
  EXPECT_TRUE(recorded) << "the opener's record of " << url;
  if (!recorded) return {};
  return read_bytes(kRecord);
}

TEST(OpenExternal, refuses_every_address_that_does_not_begin_with_http_or_https) {
  for (const auto& url : kRefusedAddresses) {
    const auto opened = open_external(url);
    ASSERT_FALSE(opened.ok()) << url;
    EXPECT_EQ(opened.error(), "only http(s) urls are allowed") << url;
  }
  // None of them reached the opener: the first accepted address is the only record.
  EXPECT_EQ(open_and_record("https://sentinel/"), "argc=1\n[https://sentinel/]\n");
}

TEST(OpenExternal, hands_the_whole_address_to_the_systems_handler) {
  for (const auto& url : kAcceptedAddresses) {
    // Wine's handler tidies an address on its way to the opener: an empty path becomes "/", a
    // space %20. Those are left out here.
    const bool has_path = url.find('/', url.find("://") + 3) != std::string::npos;
    if (!has_path || url.find(' ') != std::string::npos) continue;
    EXPECT_EQ(open_and_record(url), "argc=1\n[" + url + "]\n") << url;
  }
}

TEST(OpenExternal, an_address_with_a_nul_byte_is_refused_before_anything_starts) {
  const auto opened = open_external(std::string("https://example.com/\0rest", 25));
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), platform::os::os_error_text(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(open_and_record("https://sentinel/"), "argc=1\n[https://sentinel/]\n");
}

}  // namespace
}  // namespace paneloom::lib::commands
