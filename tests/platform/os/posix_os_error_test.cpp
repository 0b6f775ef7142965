/*
 * os_error_text puts the system's message first and the errno number in parentheses after it, and
 * os_error carries that same text; the expected strings assume English messages and Linux errno
 * values.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/os/os_error.h"

namespace paneloom::platform::os {
namespace {

TEST(OsError, text_is_the_system_message_then_the_code) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(os_error(EISDIR).text, "Is a directory (os error 21)");
}

}  // namespace
}  // namespace paneloom::platform::os
