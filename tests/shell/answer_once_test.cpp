/*
 * Checks that AnswerOnce forwards at most one Answer to the sink it was built with. The first
 * resolve_json or reject returns true and is delivered, later calls return false, and an object
 * destroyed unanswered delivers a rejection text. Delivered records each delivery so the tests can
 * count them.
 */
#include "shell/answer_once.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace paneloom::shell {
namespace {

struct Delivered {
  std::vector<Answer> answers;
  std::function<void(Answer)> sink() {
    return [this](Answer answer) { answers.push_back(std::move(answer)); };
  }
};

TEST(AnswerOnce, the_first_answer_wins_and_later_ones_are_dropped) {
  Delivered delivered;
  {
    AnswerOnce answer(delivered.sink());
    EXPECT_TRUE(answer.resolve_json("[1]"));
    EXPECT_FALSE(answer.reject("too late"));
    EXPECT_FALSE(answer.resolve_json("2"));
  }
  ASSERT_EQ(delivered.answers.size(), 1u);
  EXPECT_TRUE(delivered.answers[0].ok);
  EXPECT_EQ(delivered.answers[0].json, "[1]");
}

TEST(AnswerOnce, a_call_nobody_answered_is_rejected_when_let_go) {
  Delivered delivered;
  { AnswerOnce answer(delivered.sink()); }
  ASSERT_EQ(delivered.answers.size(), 1u);
  EXPECT_FALSE(delivered.answers[0].ok);
  EXPECT_EQ(delivered.answers[0].json, "\"the call ended without an answer\"");
}

TEST(AnswerOnce, a_rejection_carries_its_text_as_a_json_string) {
  Delivered delivered;
  // The temporary lives until the end of the statement, so reject delivers first and the
  // destructor then adds nothing.
  AnswerOnce(delivered.sink()).reject("say \"no\"\n");
  ASSERT_EQ(delivered.answers.size(), 1u);
  EXPECT_EQ(delivered.answers[0].json, R"("say \"no\"\n")");
}

TEST(AnswerOnce, racing_answers_from_threads_deliver_exactly_one) {
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> deliveries{0};
    auto answer = std::make_shared<AnswerOnce>([&](Answer) { ++deliveries; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([answer] { answer->resolve_json("null"); });
    for (auto& thread : threads) thread.join();
    // reset drops the last owner, so the destructor runs before the count. A count of exactly 1
    // shows that neither a second resolve nor the destructor's rejection got through.
    answer.reset();
    EXPECT_EQ(deliveries.load(), 1);
  }
}

}  // namespace
}  // namespace paneloom::shell
