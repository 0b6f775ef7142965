/*
 * Tests `decode_spawn_opts_arg`, which builds `SpawnOpts` from JSON in either an object form with
 * named fields or an array form with fields by position, and tests `check_variable_names`. A
 * parameterised table fixes the exact error text for each rejected input, including which fault
 * wins when there are several. The other tests fix the defaults, reading by position, duplicate
 * and unknown members, every form an env entry can take, and the refusal of names that contain
 * '='.
 */
#include "pty/spawn_opts.h"

#include <gtest/gtest.h>

namespace paneloom::pty {
namespace {

using nlohmann::json;

// One rejected input as raw JSON text, paired with the whole expected error text.
struct Rejected {
  const char* opts;
  const char* error;
};

// Names each case by its input, so test names stay the same from run to run.
void PrintTo(const Rejected& rejected, std::ostream* out) { *out << rejected.opts; }

class SpawnOptsRejects : public ::testing::TestWithParam<Rejected> {};

// Compares the whole error text, so any change in the wording fails this test.
TEST_P(SpawnOptsRejects, with_the_first_fault_in_name_or_element_order) {
  auto decoded = decode_spawn_opts_arg(json::parse(GetParam().opts));
  ASSERT_FALSE(decoded.ok()) << GetParam().opts;
  EXPECT_EQ(decoded.error(), GetParam().error) << GetParam().opts;
}

// The table shows these rules. Keys must match exactly, so "Shell" and "shell " leave `shell`
// missing. A field fault is reported before a missing field: {"cols":-1} fails on u16. Array
// elements are checked in order, so a bad sixth element is reported ahead of the seventh element
// being one too many. A float is refused even when its value is whole, and 8e1 is shown as 80.0.
INSTANTIATE_TEST_SUITE_P(
    Table, SpawnOptsRejects,
    ::testing::Values(
        // The value itself.
        Rejected{"null", "invalid type: null, expected struct SpawnOpts"},
        Rejected{R"("cmd")", R"(invalid type: string "cmd", expected struct SpawnOpts)"},
        Rejected{"5", "invalid type: integer `5`, expected struct SpawnOpts"},
        Rejected{"{}", "missing field `shell`"},
        Rejected{R"({"Shell":"x","shell ":"y"})", "missing field `shell`"},
        Rejected{"[]", "invalid length 0, expected struct SpawnOpts with 6 elements"},
        Rejected{R"(["x",[],null,[],1,2,3])", "invalid length 7, expected fewer elements in array"},
        Rejected{R"(["x",[],null,[],1,70000,3])", "invalid value: integer `70000`, expected u16"},
        Rejected{R"([5,[],null,[],1,2,3])", "invalid type: integer `5`, expected a string"},
        // Fields.
        Rejected{R"({"shell":5})", "invalid type: integer `5`, expected a string"},
        Rejected{R"({"shell":5,"args":5})", "invalid type: integer `5`, expected a sequence"},
        Rejected{R"({"cols":-1})", "invalid value: integer `-1`, expected u16"},
        Rejected{R"({"shell":"x","cols":65536})", "invalid value: integer `65536`, expected u16"},
        Rejected{R"({"shell":"x","rows":-1})", "invalid value: integer `-1`, expected u16"},
        Rejected{R"({"shell":"x","cols":80.0})", "invalid type: floating point `80.0`, expected u16"},
        Rejected{R"({"shell":"x","cols":8e1})", "invalid type: floating point `80.0`, expected u16"},
        Rejected{R"({"shell":"x","cols":null})", "invalid type: null, expected u16"},
        Rejected{R"({"shell":"x","cols":true})", "invalid type: boolean `true`, expected u16"},
        Rejected{R"({"shell":"x","cols":"80"})", R"(invalid type: string "80", expected u16)"},
        Rejected{R"({"shell":"x","cwd":5})", "invalid type: integer `5`, expected a string"},
        Rejected{R"({"shell":"x","args":[1]})", "invalid type: integer `1`, expected a string"},
        Rejected{R"({"shell":"x","args":["a",{}]})", "invalid type: map, expected a string"},
        Rejected{R"({"shell":"x","args":null})", "invalid type: null, expected a sequence"},
        Rejected{R"({"shell":"x","args":"-l"})", R"(invalid type: string "-l", expected a sequence)"},
        Rejected{R"({"shell":"x","env":null})", "invalid type: null, expected a sequence"},
        Rejected{R"({"shell":"x","env":{}})", "invalid type: map, expected a sequence"},
        // `cols` comes before `env` by name, `env` before `rows`.
        Rejected{R"({"shell":"x","cols":-2,"env":5})", "invalid value: integer `-2`, expected u16"},
        Rejected{R"({"shell":"x","rows":-2,"env":5})", "invalid type: integer `5`, expected a sequence"},
        // Entries of `env`, object form.
        Rejected{R"({"shell":"x","env":[{"op":"Set","key":"A","value":"1"}]})",
                 "unknown variant `Set`, expected `set` or `unset`"},
        Rejected{R"({"shell":"x","env":[{"op":"se\"t"}]})",
                 "unknown variant `se\"t`, expected `set` or `unset`"},
        Rejected{R"({"shell":"x","env":[{"op":1}]})",
                 "invalid type: integer `1`, expected variant identifier"},
        Rejected{R"({"shell":"x","env":[{"op":"bad","key":5}]})",
                 "unknown variant `bad`, expected `set` or `unset`"},
        Rejected{R"({"shell":"x","env":[{"key":"A","value":"1"}]})", "missing field `op`"},
        Rejected{R"({"shell":"x","env":[{"op":"set"}]})", "missing field `key`"},
        Rejected{R"({"shell":"x","env":[{"op":"set","key":"A"}]})", "missing field `value`"},
        Rejected{R"({"shell":"x","env":[{"op":"set","value":2}]})",
                 "invalid type: integer `2`, expected a string"},
        Rejected{R"({"shell":"x","env":[{"op":"set","key":5,"value":2}]})",
                 "invalid type: integer `5`, expected a string"},
        Rejected{R"({"shell":"x","env":[{"op":"unset"}]})", "missing field `key`"},
        Rejected{R"({"shell":"x","env":[{"op":"unset","key":null}]})",
                 "invalid type: null, expected a string"},
        // Entries of `env`, array form.
        Rejected{R"({"shell":"x","env":[[]]})", "missing field `op`"},
        Rejected{R"({"shell":"x","env":[["set","A"]]})",
                 "invalid length 1, expected struct variant EnvMutation::Set with 2 elements"},
        Rejected{R"({"shell":"x","env":[["set"]]})",
                 "invalid length 0, expected struct variant EnvMutation::Set with 2 elements"},
        Rejected{R"({"shell":"x","env":[["set",5]]})", "invalid type: integer `5`, expected a string"},
        Rejected{R"({"shell":"x","env":[["set","A","1","x"]]})",
                 "invalid length 3, expected 2 elements in sequence"},
        Rejected{R"({"shell":"x","env":[["unset"]]})",
                 "invalid length 0, expected struct variant EnvMutation::Unset with 1 element"},
        Rejected{R"({"shell":"x","env":[["unset","A","B"]]})",
                 "invalid length 2, expected 1 element in sequence"},
        Rejected{R"({"shell":"x","env":[[5]]})", "invalid type: integer `5`, expected variant identifier"},
        Rejected{R"({"shell":"x","env":[["A","1","set"]]})",
                 "unknown variant `A`, expected `set` or `unset`"},
        // Other kinds of entry; the failing entry is not named.
        Rejected{R"({"shell":"x","env":["set"]})",
                 R"(invalid type: string "set", expected internally tagged enum EnvMutation)"},
        Rejected{R"({"shell":"x","env":[3]})",
                 "invalid type: integer `3`, expected internally tagged enum EnvMutation"},
        Rejected{R"({"shell":"x","env":[true]})",
                 "invalid type: boolean `true`, expected internally tagged enum EnvMutation"},
        Rejected{R"({"shell":"x","env":[{"op":"unset","key":"A"},null]})",
                 "invalid type: null, expected internally tagged enum EnvMutation"}));

// An explicit null `cwd` decodes the same as an absent one. Absent `cols` and `rows` become 0.
TEST(SpawnOpts, object_and_array_forms_give_the_defaults) {
  for (const char* text : {R"({"shell":"cmd.exe"})", R"(["cmd.exe"])", R"({"shell":"cmd.exe","cwd":null})"}) {
    auto decoded = decode_spawn_opts_arg(json::parse(text));
    ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error();
    const SpawnOpts& opts = decoded.value();
    EXPECT_EQ(opts.shell, "cmd.exe");
    EXPECT_TRUE(opts.args.empty());
    EXPECT_FALSE(opts.cwd.has_value());
    EXPECT_TRUE(opts.env.empty());
    EXPECT_EQ(opts.cols, 0);
    EXPECT_EQ(opts.rows, 0);
  }
}

TEST(SpawnOpts, array_form_reads_fields_by_position) {
  // The positions are shell, args, cwd, env, cols, rows. The env entry here uses the array form.
  auto decoded = decode_spawn_opts_arg(json::parse(R"(["x",["-l",""],"/tmp",[["unset","A"]],120,30])"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const SpawnOpts& opts = decoded.value();
  EXPECT_EQ(opts.shell, "x");
  EXPECT_EQ(opts.args, (std::vector<std::string>{"-l", ""}));
  EXPECT_EQ(opts.cwd, "/tmp");
  ASSERT_EQ(opts.env.size(), 1u);
  EXPECT_EQ(std::get<EnvUnset>(opts.env[0]).key, "A");
  EXPECT_EQ(opts.cols, 120);
  EXPECT_EQ(opts.rows, 30);

  // A five-element array is accepted, and the missing `rows` falls back to 0.
  auto short_array = decode_spawn_opts_arg(json::parse(R"(["x",[],null,[],120])"));
  ASSERT_TRUE(short_array.ok()) << short_array.error();
  EXPECT_EQ(short_array.value().cols, 120);
  EXPECT_EQ(short_array.value().rows, 0);
}

TEST(SpawnOpts, object_form_keeps_texts_and_ignores_other_members) {
  // With a duplicated key the last value wins. An empty `cwd` is kept as "" rather than treated as
  // absent. "Cols" differs only in case and is ignored like "extra". 65535, the largest u16, is
  // accepted.
  auto decoded = decode_spawn_opts_arg(json::parse(
      R"({"shell":"a","shell":"b","cwd":"","Cols":5,"extra":{"y":[null]},"cols":65535,"rows":0})"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value().shell, "b");
  EXPECT_EQ(decoded.value().cwd, "");
  EXPECT_EQ(decoded.value().cols, 65535);
  EXPECT_EQ(decoded.value().rows, 0);
}

TEST(SpawnOpts, env_entries_of_every_form_give_the_same_changes_in_order) {
  // The first three entries are the same set in object form, in object form with the members
  // reordered, and in array form. An unset ignores a `value` member. The last entry shows that an
  // empty key and value are accepted and that unknown members are skipped.
  auto decoded = decode_spawn_opts_arg(json::parse(R"({"shell":"x","env":[
      {"op":"set","key":"A","value":"1"},
      {"value":"1","key":"A","op":"set"},
      ["set","A","1"],
      {"op":"unset","key":"B","value":"ignored"},
      ["unset","B"],
      {"op":"set","key":"","value":"","other":[1,{}]}]})"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const auto& env = decoded.value().env;
  ASSERT_EQ(env.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const auto& set = std::get<EnvSet>(env[i]);
    EXPECT_EQ(set.key, "A");
    EXPECT_EQ(set.value, "1");
  }
  EXPECT_EQ(std::get<EnvUnset>(env[3]).key, "B");
  EXPECT_EQ(std::get<EnvUnset>(env[4]).key, "B");
  EXPECT_EQ(std::get<EnvSet>(env[5]).key, "");
}

// Only the key is checked, so '=' inside a value passes and an empty key passes. Unset keys are
// checked too. When several keys are bad, the first one is the one named.
TEST(CheckVariableNames, a_key_holding_an_equals_sign_is_refused_with_its_name) {
  const struct {
    std::vector<EnvMutation> env;
    const char* error;  // none: accepted
  } cases[] = {
      {{EnvSet{"A", "1"}, EnvUnset{"B"}, EnvSet{"", "x"}}, nullptr},
      {{EnvSet{"A", "B=v"}}, nullptr},
      {{EnvSet{"A", "1"}, EnvSet{"A=B", "v"}}, "invalid environment variable name: A=B"},
      {{EnvSet{"=C:", "C:\\"}}, "invalid environment variable name: =C:"},
      {{EnvSet{"A=", "v"}, EnvSet{"B=", "w"}}, "invalid environment variable name: A="},
      {{EnvUnset{"A=B"}}, "invalid environment variable name: A=B"},
  };
  for (const auto& [env, error] : cases) {
    const Status checked = check_variable_names(env);
    // A null error marks a case that must be accepted.
    if (!error) {
      EXPECT_TRUE(checked.ok()) << checked.error();
      continue;
    }
    ASSERT_FALSE(checked.ok()) << error;
    EXPECT_EQ(checked.error(), error);
  }
}

}  // namespace
}  // namespace paneloom::pty
