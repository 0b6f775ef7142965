#include "lib/run/web_address.h"

#include <gtest/gtest.h>

namespace paneloom::lib::run {
namespace {

TEST(WebAddress, accepts_http_and_https_addresses_with_a_host) {
  for (const char* address :
       {"http://localhost:1420", "https://example.com", "HTTP://Example.com/path?q=1#top",
        "http://user:secret@host:8080/", "http://[::1]:1420/", "http://127.0.0.1", "http://host/%20escaped",
        "http://host:"})
    EXPECT_EQ(web_address_fault(address), std::nullopt) << address;
}

TEST(WebAddress, names_what_is_wrong_with_anything_else) {
  const struct {
    const char* address;
    const char* fault;
  } cases[] = {
      {"localhost:1420", "not a web address"},
      {"ftp://host", "not a web address"},
      {"http:host", "not a web address"},
      {"http://", "not a web address"},
      {"http://:1420", "not a web address"},
      {"1http://host", "not a web address"},
      {"", "not a web address"},
      {"http://[::1", "unterminated IPv6 address"},
      {"http://[::1]x", "has text after its IPv6 address"},
      {"http://[zz]:80", "has an invalid IPv6 address"},
      {"http://host:14a0", "has an invalid port"},
      {"http://host:65536", "has a port out of range"},
      {"http://host:123456", "has an invalid port"},
      {"http://ho st", "contains a space or a control character"},
      {"http://host/\x7f", "contains a space or a control character"},
      {"http://host/%2", "contains an invalid percent escape"},
      {"http://host/%zz", "contains an invalid percent escape"},
  };
  for (const auto& c : cases) EXPECT_EQ(web_address_fault(c.address), c.fault) << c.address;
}

}  // namespace
}  // namespace paneloom::lib::run
