/*
 * Decodes a session's spawn options from JSON in either an object form, where members are matched
 * by name, unknown ones are skipped and "shell" is required, or an array form, where values are
 * taken by position in kFieldOrder, at most six. Both forms start from a default SpawnOpts and
 * pass each value through read_field, which checks its JSON type and stores it. The first failing
 * field's error ends decoding. check_variable_names is a separate check on the environment
 * changes.
 */
#include "pty/spawn_opts.h"

#include <array>
#include <limits>
#include <string_view>

#include "base/decode_errors.h"
#include "pty/env_reader.h"

namespace paneloom::pty {
namespace {

using nlohmann::json;

enum class Field { kShell, kArgs, kCwd, kEnv, kCols, kRows };

// The order of the array form.
constexpr std::array kFieldOrder = {Field::kShell, Field::kArgs, Field::kCwd,
                                    Field::kEnv,   Field::kCols, Field::kRows};

constexpr std::string_view kExpectString = "a string";

// An unknown name gives nullopt, which the object reader skips instead of refusing.
std::optional<Field> match_spawn_opts_field(std::string_view name) {
  if (name == "shell") return Field::kShell;
  if (name == "args") return Field::kArgs;
  if (name == "cwd") return Field::kCwd;
  if (name == "env") return Field::kEnv;
  if (name == "cols") return Field::kCols;
  if (name == "rows") return Field::kRows;
  return std::nullopt;
}

// Unsigned and signed JSON integers are range-checked on their own paths: 70000 or -1 fail with
// invalid_value, while 3.5 or "80" fail with invalid_type.
Result<std::uint16_t> read_u16(const json& value) {
  constexpr auto kMax = std::numeric_limits<std::uint16_t>::max();
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > kMax) return Err{base::invalid_value(value, "u16")};
    return static_cast<std::uint16_t>(value.get<std::uint64_t>());
  }
  // Only negative values and values above 65535 are refused here.
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < 0 || number > kMax) return Err{base::invalid_value(value, "u16")};
    return static_cast<std::uint16_t>(number);
  }
  return Err{base::invalid_type(value, "u16")};
}

// Reads one field's value into `opts`; the error is the field rule's text.
Status read_field(Field field, const json& value, SpawnOpts& opts) {
  switch (field) {
    case Field::kShell:
      if (!value.is_string()) return Err{base::invalid_type(value, kExpectString)};
      opts.shell = value.get<std::string>();
      return ok_status();
    case Field::kArgs:
      if (!value.is_array()) return Err{base::invalid_type(value, "a sequence")};
      for (const auto& element : value) {
        if (!element.is_string()) return Err{base::invalid_type(element, kExpectString)};
        opts.args.push_back(element.get<std::string>());
      }
      return ok_status();
    case Field::kCwd:
      // A null cwd clears it and leaves the same state as an absent member.
      if (value.is_null()) {
        opts.cwd.reset();
        return ok_status();
      }
      if (!value.is_string()) return Err{base::invalid_type(value, kExpectString)};
      opts.cwd = value.get<std::string>();
      return ok_status();
    // Only the array type is checked here; each element and its error text come from
    // read_env_list.
    case Field::kEnv: {
      if (!value.is_array()) return Err{base::invalid_type(value, "a sequence")};
      auto env = read_env_list(value);
      if (!env) return std::move(env).take_error();
      opts.env = std::move(env).value();
      return ok_status();
    }
    case Field::kCols:
    // Cols and rows share one reader, and 0 passes as a valid value.
    case Field::kRows: {
      auto number = read_u16(value);
      if (!number) return std::move(number).take_error();
      (field == Field::kCols ? opts.cols : opts.rows) = number.value();
      return ok_status();
    }
  }
  // Reached only for a value outside the enumerators.
  return ok_status();
}

// Members come in ascending name order, so of several faults the first by name is reported.
Result<SpawnOpts> read_spawn_opts_map(const json& object) {
  SpawnOpts opts;
  bool has_shell = false;
  // has_shell is set only after the shell value was read without error, because a failing read
  // returns before it.
  for (const auto& [name, value] : object.items()) {
    const auto field = match_spawn_opts_field(name);
    if (!field) continue;
    if (auto read = read_field(*field, value, opts); !read) return std::move(read).take_error();
    has_shell = has_shell || *field == Field::kShell;
  }
  if (!has_shell) return Err{base::missing_field("shell")};
  return opts;
}

// An empty array fails as length 0. A shorter array keeps the defaults for the fields it lacks, so
// ["sh"] gives shell "sh" and nothing else. With more than six elements, the first six are still
// read and can fail before the length error: for ["sh", [], null, [], 80, 24, 1] the error is
// invalid_length(7).
Result<SpawnOpts> read_spawn_opts_seq(const json& array) {
  if (array.empty()) return Err{base::invalid_length(0, "struct SpawnOpts with 6 elements")};
  SpawnOpts opts;
  for (std::size_t i = 0; i < array.size() && i < kFieldOrder.size(); ++i)
    if (auto read = read_field(kFieldOrder[i], array[i], opts); !read) return std::move(read).take_error();
  if (array.size() > kFieldOrder.size())
    return Err{base::invalid_length(array.size(), "fewer elements in array")};
  return opts;
}

}  // namespace

// Keys of both kinds of change are checked, set and unset alike. Only '=' is refused, so an empty
// key passes here.
Status check_variable_names(const std::vector<EnvMutation>& env) {
  for (const auto& mutation : env) {
    const std::string& key =
        std::visit([](const auto& change) -> const std::string& { return change.key; }, mutation);
    if (key.find('=') != std::string::npos) return Err{"invalid environment variable name: " + key};
  }
  return ok_status();
}

// Any value that is neither an object nor an array fails as invalid_type.
Result<SpawnOpts> decode_spawn_opts_arg(const json& value) {
  if (value.is_object()) return read_spawn_opts_map(value);
  if (value.is_array()) return read_spawn_opts_seq(value);
  return Err{base::invalid_type(value, "struct SpawnOpts")};
}

}  // namespace paneloom::pty
