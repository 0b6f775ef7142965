/*
 * Checks quote_argument, command_line_text and cwd_text against fixed expected strings.
 */
#include "platform/pty/command_text.h"

#include <gtest/gtest.h>

#include "base/decode_errors.h"

namespace paneloom::platform::pty {
namespace {

TEST(CommandText, quotes_only_what_needs_it) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", R"("")"},
      {"a b", R"("a b")"},
      {"tab\there", "\"tab\there\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"v\vt", "\"v\vt\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(back\slash)", R"(back\slash)"},
      {R"(a b\)", R"("a b\\")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(a\\ b)", R"("a\\ b")"},
  };
  // Quotes appear only for empty text or text with space, tab, newline, vertical tab or a quote.
  // Inside quotes, backslashes are doubled only before a quote or at the end. A backslash
  // elsewhere stays single.
  for (const auto& [text, quoted] : cases) EXPECT_EQ(quote_argument(text), quoted) << text;
  EXPECT_EQ(command_line_text("/bin/prog", {"-c", "a b", ""}), R"(/bin/prog -c "a b" "")");
  // A program path with a space is quoted even when no arguments follow.
  EXPECT_EQ(command_line_text("my prog", {}), R"("my prog")");
}

TEST(CommandText, tells_the_directory) {
  // A directory shows as Some with its backslash and quote escaped, and an absent one shows as
  // None.
  EXPECT_EQ(cwd_text(std::string(R"(/x\y"z)")), R"(Some("/x\\y\"z"))");
  EXPECT_EQ(cwd_text(std::nullopt), "None");
}

}  // namespace
}  // namespace paneloom::platform::pty
