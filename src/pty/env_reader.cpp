/*
 * Decodes environment changes from JSON. read_env_list hands each element to read_env_mutation,
 * which reads the "op" tag from an object or from an array's first element, then gives the
 * remaining fields to the set or unset reader. Both readers end in the same two templates,
 * member_texts for objects and element_texts for arrays. Each step returns the first error it
 * meets, built by the base decode-error helpers.
 */
#include "pty/env_reader.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "base/decode_errors.h"

namespace paneloom::pty {
namespace {

using nlohmann::json;

enum class EnvTag { kSet, kUnset };

// What an entry holds besides its tag: its other members, or the elements after the first.
struct EntryFields {
  // Non-null only for the object form, which leaves elements empty.
  const json* members = nullptr;
  std::span<const json> elements;
};

// A tag that is not a string fails before its text is compared.
Result<EnvTag> match_env_mutation_tag(const json& tag) {
  if (!tag.is_string()) return Err{base::invalid_type(tag, "variant identifier")};
  const auto& text = tag.get_ref<const std::string&>();
  if (text == "set") return EnvTag::kSet;
  if (text == "unset") return EnvTag::kUnset;
  return Err{base::unknown_variant(text, "`set` or `unset`")};
}

Status read_text(const json& value, std::string& into) {
  if (!value.is_string()) return Err{base::invalid_type(value, "a string")};
  into = value.get<std::string>();
  return ok_status();
}

// The named members in name order, each a string; a missing one only after all present ones passed.
template <std::size_t N>
Result<std::array<std::string, N>> member_texts(const json& members,
                                                const std::array<std::string_view, N>& names) {
  std::array<std::string, N> texts;
  std::array<bool, N> found{};
  // Members not in names, such as "op", are skipped; a named member that is not a string fails at
  // once, in the object's iteration order.
  for (const auto& [name, value] : members.items()) {
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) continue;
    const auto index = static_cast<std::size_t>(at - names.begin());
    if (auto read = read_text(value, texts[index]); !read) return std::move(read).take_error();
    found[index] = true;
  }
  // Missing members are reported in names order: a Set with neither member reports "key".
  for (std::size_t i = 0; i < N; ++i)
    if (!found[i]) return Err{base::missing_field(names[i])};
  return texts;
}

// Exactly N elements, each a string; the texts name the variant's expected length.
template <std::size_t N>
Result<std::array<std::string, N>> element_texts(std::span<const json> elements, std::string_view too_few,
                                                 std::string_view too_many) {
  std::array<std::string, N> texts;
  for (std::size_t i = 0; i < N; ++i) {
    // A short array is reported at the first absent index: a Set with only a key gives
    // invalid_length(1, …).
    if (i == elements.size()) return Err{base::invalid_length(i, too_few)};
    if (auto read = read_text(elements[i], texts[i]); !read) return std::move(read).take_error();
  }
  // Extra elements fail only after the first N read as strings, reporting the full count.
  if (elements.size() > N) return Err{base::invalid_length(elements.size(), too_many)};
  return texts;
}

Result<EnvMutation> read_env_set(const EntryFields& fields) {
  // Object form checks names; array form checks positions, key first.
  auto texts = fields.members
                   ? member_texts<2>(*fields.members, {"key", "value"})
                   : element_texts<2>(fields.elements, "struct variant EnvMutation::Set with 2 elements",
                                      "2 elements in sequence");
  if (!texts) return std::move(texts).take_error();
  return EnvMutation{EnvSet{std::move(texts.value()[0]), std::move(texts.value()[1])}};
}

Result<EnvMutation> read_env_unset(const EntryFields& fields) {
  auto texts = fields.members
                   ? member_texts<1>(*fields.members, {"key"})
                   : element_texts<1>(fields.elements, "struct variant EnvMutation::Unset with 1 element",
                                      "1 element in sequence");
  if (!texts) return std::move(texts).take_error();
  return EnvMutation{EnvUnset{std::move(texts.value()[0])}};
}

Result<EnvMutation> read_fields(EnvTag tag, const EntryFields& fields) {
  // Only two tags exist, so anything but kSet reads as unset.
  return tag == EnvTag::kSet ? read_env_set(fields) : read_env_unset(fields);
}

// An entry in array form: the tag comes first.
Result<EnvMutation> read_env_mutation_seq(const json::array_t& elements) {
  // An empty array has no tag, reported as a missing "op".
  if (elements.empty()) return Err{base::missing_field("op")};
  auto tag = match_env_mutation_tag(elements.front());
  if (!tag) return std::move(tag).take_error();
  // Safe to drop the first element here because emptiness was checked above.
  return read_fields(tag.value(), {nullptr, std::span<const json>(elements).subspan(1)});
}

}  // namespace

Result<EnvMutation> read_env_mutation(const json& value) {
  if (value.is_object()) {
    // The tag is read wherever "op" stands among the members, before any other member is examined.
    const auto op = value.find("op");
    if (op == value.end()) return Err{base::missing_field("op")};
    auto tag = match_env_mutation_tag(*op);
    if (!tag) return std::move(tag).take_error();
    // The whole object is passed, "op" included; member_texts skips it.
    return read_fields(tag.value(), {&value, {}});
  }
  if (value.is_array()) return read_env_mutation_seq(value.get_ref<const json::array_t&>());
  return Err{base::invalid_type(value, "internally tagged enum EnvMutation")};
}

Result<std::vector<EnvMutation>> read_env_list(const json& value) {
  std::vector<EnvMutation> list;
  // For the required array, size() is its element count.
  list.reserve(value.size());
  for (const auto& element : value) {
    auto mutation = read_env_mutation(element);
    if (!mutation) return std::move(mutation).take_error();
    list.push_back(std::move(mutation).value());
  }
  return list;
}

}  // namespace paneloom::pty
