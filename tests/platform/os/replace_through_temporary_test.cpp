/*
 * Checks the order of steps in replace_through_temporary, using a ReplacedFile and a TemporaryFile
 * that touch no disk and only record what happens in a shared Calls. StandInFile logs each
 * listing, creation, replacement and removal. Each StandInTemporary logs "take on", "write" and
 * "flush", and logs "closed <name>" when it is destroyed, so the log shows whether the temporary
 * was closed before it was removed. Calls also picks the step that fails, a write that makes no
 * progress, and how many creations find their name taken. created_name reads the temporary's name
 * back out of the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/os/atomic_write.h"
#include "platform/os/replaced_file.h"

// The save's steps against a stand-in of the system's calls, on every system: each failure removes
// the temporary it made, after closing it, and nothing else.
namespace paneloom::platform::os {
namespace {

// none means no step fails; each other value names the one call that answers an error.
enum class Step { none, take_on, write, flush, replace };

struct Calls {
  std::vector<std::string> log;
  std::string written;
  Step failing = Step::none;
  // Makes write_some report zero bytes written, so a caller that loops until everything is written
  // would never finish.
  bool writes_nothing = false;
  // Counted down once per creation that finds its name taken.
  int names_taken = 0;  // how many creations find their name taken
  // What names_in_folder answers, whatever prefix it is asked for; it feeds the tidying of
  // leftovers.
  std::vector<std::string> in_folder;
};

class StandInTemporary final : public TemporaryFile {
 public:
  StandInTemporary(Calls& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  // Destruction counts as closing, so this entry marks when the saver let go of the temporary.
  ~StandInTemporary() override { calls_.log.push_back("closed " + name_); }

  Status take_on_the_replaced_file() override { return step(Step::take_on, "take on"); }

  Result<std::size_t> write_some(std::string_view bytes) override {
    // A failing write answers its error before any bytes are taken.
    if (auto failed = step(Step::write, "write"); !failed) return std::move(failed).take_error();
    if (calls_.writes_nothing) return std::size_t{0};
    // Two bytes at a time, as a system may write less than it is given.
    const std::size_t count = std::min<std::size_t>(bytes.size(), 2);
    calls_.written.append(bytes.substr(0, count));
    return count;
  }

  Status flush_and_close() override { return step(Step::flush, "flush"); }

 private:
  Status step(Step which, const std::string& what) {
    // Repeated calls of one step are logged once, so those four writes show up as a single
    // "write".
    if (calls_.log.empty() || calls_.log.back() != what) calls_.log.push_back(what);
    if (calls_.failing == which) return Err{what + " failed"};
    return ok_status();
  }

  Calls& calls_;
  const std::string name_;
};

class StandInFile final : public ReplacedFile {
 public:
  explicit StandInFile(Calls& calls) : calls_(calls) {}

  const std::string& name() const override { return name_; }

  std::vector<std::string> names_in_folder(std::string_view, std::string_view) const override {
    calls_.log.push_back("list");
    return calls_.in_folder;
  }

  Result<std::unique_ptr<TemporaryFile>> create_new(const std::string& name) const override {
    calls_.log.push_back("create " + name);
    // An ok result holding a null pointer means the name was taken.
    if (calls_.names_taken > 0) {
      --calls_.names_taken;
      return std::unique_ptr<TemporaryFile>();
    }
    return std::unique_ptr<TemporaryFile>(std::make_unique<StandInTemporary>(calls_, name));
  }

  // The error that replace_through_temporary answers once it gives up looking for a free name.
  Err names_taken() const override { return Err{"every name taken"}; }

  Status replace_with(const std::string& name) const override {
    calls_.log.push_back("replace " + name);
    if (calls_.failing == Step::replace) return Err{"replace failed"};
    return ok_status();
  }

  void remove(const std::string& name) const override { calls_.log.push_back("remove " + name); }

 private:
  Calls& calls_;
  const std::string name_ = "profiles.json";
};

/** The temporary's name, from the log's creation. */
std::string created_name(const Calls& calls) {
  const auto found = std::find_if(calls.log.begin(), calls.log.end(),
                                  [](const std::string& entry) { return entry.starts_with("create "); });
  // 7 is the length of "create "; with no creation logged, the answer is the empty string.
  return found == calls.log.end() ? std::string() : found->substr(7);
}

TEST(ReplaceThroughTemporary, writes_flushes_and_closes_a_temporary_named_for_this_save_then_renames_it) {
  Calls calls;
  ASSERT_TRUE(replace_through_temporary(StandInFile(calls), "contents").ok());
  const std::string name = created_name(calls);
  // The expected name is temporary_prefix, this process's id, ".", a part of its own, then ".tmp".
  // The size check makes sure that last part is not empty.
  const std::string prefix = temporary_prefix("profiles.json") + std::to_string(this_process_id()) + ".";
  EXPECT_TRUE(name.starts_with(prefix) && name.ends_with(".tmp") && name.size() > prefix.size() + 4) << name;
  // Listing comes before creation, and closing comes before the rename over the target.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"list", "create " + name, "take on", "write", "flush",
                                                 "closed " + name, "replace " + name}));
  EXPECT_EQ(calls.written, "contents");
}

TEST(ReplaceThroughTemporary, a_failed_step_removes_the_closed_temporary_and_answers_the_failure) {
  const std::pair<Step, std::string> cases[] = {
      {Step::take_on, "take on failed"},
      {Step::write, "write failed"},
      {Step::flush, "flush failed"},
      {Step::replace, "replace failed"},
  };
  // Each row makes exactly one step fail, and the save must answer that step's own error text.
  for (const auto& [step, text] : cases) {
    Calls calls;
    calls.failing = step;
    const auto saved = replace_through_temporary(StandInFile(calls), "contents");
    ASSERT_FALSE(saved.ok()) << text;
    EXPECT_EQ(saved.error(), text);
    const std::string name = created_name(calls);
    ASSERT_GE(calls.log.size(), 2u);
    // Removal is the last thing done, so the failure path removes the temporary only after closing
    // it.
    EXPECT_EQ(calls.log.back(), "remove " + name) << text;
    const auto closed = std::find(calls.log.begin(), calls.log.end(), "closed " + name);
    // The "closed" entry sits before the final entry, which is the removal.
    EXPECT_LT(closed - calls.log.begin(), static_cast<long>(calls.log.size()) - 1) << text;
    // Exactly one removal: only the temporary this save made is removed, never the target.
    EXPECT_EQ(std::count_if(calls.log.begin(), calls.log.end(),
                            [](const std::string& entry) { return entry.starts_with("remove "); }),
              1)
        << text;
  }
}

TEST(ReplaceThroughTemporary, a_system_that_writes_nothing_fails_the_save_rather_than_loop) {
  Calls calls;
  calls.writes_nothing = true;
  const auto saved = replace_through_temporary(StandInFile(calls), "contents");
  ASSERT_FALSE(saved.ok());
  // A write that makes no progress ends the save with this error and still removes the temporary.
  EXPECT_EQ(saved.error(), "failed to write whole buffer");
  EXPECT_EQ(calls.log.back(), "remove " + created_name(calls));
}

TEST(ReplaceThroughTemporary, nothing_to_write_is_a_save_of_an_empty_file) {
  Calls calls;
  // Empty contents still go through creation and replacement, which leaves an empty file.
  ASSERT_TRUE(replace_through_temporary(StandInFile(calls), "").ok());
  EXPECT_EQ(calls.written, "");
  EXPECT_EQ(calls.log.back(), "replace " + created_name(calls));
}

TEST(ReplaceThroughTemporary, a_taken_name_is_tried_again_under_another_until_sixteen_were_taken) {
  Calls some_taken;
  some_taken.names_taken = 3;
  ASSERT_TRUE(replace_through_temporary(StandInFile(some_taken), "x").ok());
  std::set<std::string> tried;
  for (const auto& entry : some_taken.log)
    if (entry.starts_with("create ")) tried.insert(entry);
  // Three taken names and then success make four creations; the set proves each one used a
  // different name.
  EXPECT_EQ(tried.size(), 4u);

  Calls all_taken;
  all_taken.names_taken = 1000;
  const auto saved = replace_through_temporary(StandInFile(all_taken), "x");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "every name taken");
  // The saver gives up after exactly 16 creations and answers the error from names_taken.
  EXPECT_EQ(std::count_if(all_taken.log.begin(), all_taken.log.end(),
                          [](const std::string& entry) { return entry.starts_with("create "); }),
            16);
  // No temporary was ever made, so there is nothing to remove.
  EXPECT_TRUE(std::none_of(all_taken.log.begin(), all_taken.log.end(),
                           [](const std::string& entry) { return entry.starts_with("remove "); }));
}

TEST(ReplaceThroughTemporary, tidies_this_process_s_leftovers_before_creating_and_leaves_other_names) {
  Calls calls;
  const std::string prefix = temporary_prefix("profiles.json");
  const std::string own = prefix + std::to_string(this_process_id()) + ".5eed.tmp";
  // Only own has this process's id followed by a further part, so only own is removed. "notapid"
  // is not a number, "12.tmp" lacks the second part, and "0.1.tmp" belongs to another id, so all
  // three stay.
  calls.in_folder = {own, prefix + "notapid.1.tmp", prefix + "12.tmp", prefix + "0.1.tmp"};
  ASSERT_TRUE(replace_through_temporary(StandInFile(calls), "x").ok());
  ASSERT_GE(calls.log.size(), 3u);
  EXPECT_EQ(calls.log[0], "list");
  // Leftovers are removed after listing and before the new temporary is created.
  EXPECT_EQ(calls.log[1], "remove " + own);
  EXPECT_TRUE(calls.log[2].starts_with("create "));
  EXPECT_EQ(std::count_if(calls.log.begin(), calls.log.end(),
                          [](const std::string& entry) { return entry.starts_with("remove "); }),
            1);
}

}  // namespace
}  // namespace paneloom::platform::os
