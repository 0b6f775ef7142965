/*
 * Checks that Reply and AnswerOnce deliver valid JSON when text holds ill-formed UTF-8. The
 * ill-formed byte is replaced with kReplacement in rejections, in resolved strings and in strings
 * nested in objects, and each answer keeps its ok flag.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/answer_once.h"
#include "shell/reply.h"

namespace paneloom::shell {
namespace {

using nlohmann::json;

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Each Reply made by reply() appends to the same vector, so answers are kept in the order they
// were given.
struct Collected {
  std::vector<Answer> answers;
  Reply reply() {
    return Reply([this](Answer answer) { answers.push_back(std::move(answer)); });
  }
};

TEST(ReplyText, answers_and_rejections_with_ill_formed_bytes_are_delivered_as_valid_json) {
  Collected collected;
  collected.reply().reject("posix_spawn `/tmp/\xFF/sh` failed");
  collected.reply().resolve(json("\xFF"));
  collected.reply().resolve(nlohmann::ordered_json{{"program", "/x\xFE"}});
  AnswerOnce([&](Answer answer) { collected.answers.push_back(std::move(answer)); }).reject("bad \xC0");
  ASSERT_EQ(collected.answers.size(), 4u);
  const std::string r = kReplacement;
  EXPECT_EQ(json::parse(collected.answers[0].json), "posix_spawn `/tmp/" + r + "/sh` failed");
  EXPECT_EQ(json::parse(collected.answers[1].json), r);
  EXPECT_EQ(json::parse(collected.answers[2].json), (json{{"program", "/x" + r}}));
  EXPECT_EQ(json::parse(collected.answers[3].json), "bad " + r);
  EXPECT_FALSE(collected.answers[0].ok);
  EXPECT_TRUE(collected.answers[1].ok);
}

}  // namespace
}  // namespace paneloom::shell
