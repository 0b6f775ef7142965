/*
 * Checks that os_error_text is the system's message for a Win32 code, with trailing line breaks
 * and spaces removed, followed by " (os error N)". system_message builds that message
 * independently through FormatMessageW so the two can be compared. Other tests cover a code with
 * no message, std::errc values routed through error_text, and the text for a cancelled operation.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <system_error>

#include "platform/os/os_error.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {
namespace {

/** The system's own message for a code, read back independently of the code under test. */
std::string system_message(DWORD code) {
  wchar_t buffer[512];
  // Language id 0 lets the system pick the language. On failure the length is 0 and the result is
  // an empty string.
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer, 512, nullptr);
  // Trailing CR, LF and spaces are dropped, matching the single-line form that os_error_text is
  // expected to give.
  while (length > 0 &&
         (buffer[length - 1] == L'\n' || buffer[length - 1] == L'\r' || buffer[length - 1] == L' '))
    --length;
  return to_utf8_lossy(std::wstring_view(buffer, length));
}

TEST(Win32OsError, text_is_the_systems_message_without_its_line_break_then_the_code) {
  for (const DWORD code :
       {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_NAME, ERROR_BROKEN_PIPE}) {
    const std::string text = os_error_text(static_cast<int>(code));
    EXPECT_EQ(text, system_message(code) + " (os error " + std::to_string(code) + ")");
    // No CR or LF may remain anywhere in the text.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_FALSE(system_message(code).empty()) << code;
  }
  EXPECT_EQ(os_error(ERROR_ACCESS_DENIED).text, os_error_text(ERROR_ACCESS_DENIED));
}

TEST(Win32OsError, a_code_the_system_has_no_message_for_still_names_the_code) {
  // 0x3FFFFFF0 is 1073741808 in decimal. With no system message, the text falls back to "Unknown
  // error" plus the decimal code.
  EXPECT_EQ(os_error_text(0x3FFFFFF0), "Unknown error (os error 1073741808)");
}

TEST(Win32OsError, errno_kinds_from_the_library_read_as_the_matching_windows_failure_never_as_win32_codes) {
  // errno 11 read as a Win32 code would be "Bad format"; the library's thread failures carry it.
  struct Case {
    std::errc kind;
    DWORD windows_code;
  };
  const Case cases[] = {
      {std::errc::resource_unavailable_try_again, ERROR_NOT_ENOUGH_MEMORY},
      {std::errc::not_enough_memory, ERROR_NOT_ENOUGH_MEMORY},
      {std::errc::operation_canceled, ERROR_OPERATION_ABORTED},
      {std::errc::invalid_argument, ERROR_INVALID_PARAMETER},
      {std::errc::permission_denied, ERROR_ACCESS_DENIED},
      {std::errc::resource_deadlock_would_occur, ERROR_POSSIBLE_DEADLOCK},
  };
  // Each errc must give the text of its paired Win32 code. The check after the loop shows that a
  // system_category code is read as a Win32 code directly.
  for (const auto& c : cases)
    EXPECT_EQ(error_text(std::make_error_code(c.kind)), os_error_text(static_cast<int>(c.windows_code)))
        << static_cast<int>(c.kind);
  EXPECT_EQ(error_text(std::error_code(ERROR_BROKEN_PIPE, std::system_category())),
            os_error_text(ERROR_BROKEN_PIPE));
}

TEST(Win32OsError, cancelled_is_the_systems_aborted_operation) {
  EXPECT_EQ(cancelled_error_text(), os_error_text(ERROR_OPERATION_ABORTED));
}

}  // namespace
}  // namespace paneloom::platform::os
