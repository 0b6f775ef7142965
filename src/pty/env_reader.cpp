#include "pty/env_reader.h"

#include <span>
#include <string_view>

#include "lib/dispatch/decode_errors.h"

namespace paneloom::pty {
namespace {

using nlohmann::json;

enum class EnvTag { kSet, kUnset };

constexpr std::string_view kExpectString = "a string";

Result<EnvTag> match_env_mutation_tag(const json& tag) {
  if (!tag.is_string()) return Err{decode::invalid_type(tag, "variant identifier")};
  const auto& text = tag.get_ref<const std::string&>();
  if (text == "set") return EnvTag::kSet;
  if (text == "unset") return EnvTag::kUnset;
  return Err{decode::unknown_variant(text, "`set` or `unset`")};
}

Result<std::string> read_text(const json& value) {
  if (!value.is_string()) return Err{decode::invalid_type(value, kExpectString)};
  return value.get<std::string>();
}

// The fields of an object entry: its members other than "op", met in name order.
Result<EnvMutation> read_fields_from_members(EnvTag tag, const json& entry) {
  std::optional<std::string> key;
  std::optional<std::string> value;
  for (const auto& [name, member] : entry.items()) {
    std::optional<std::string>* field = name == "key"                            ? &key
                                        : name == "value" && tag == EnvTag::kSet ? &value
                                                                                 : nullptr;
    if (!field) continue;
    auto text = read_text(member);
    if (!text) return std::move(text).take_error();
    *field = std::move(text).value();
  }
  if (!key) return Err{decode::missing_field("key")};
  if (tag == EnvTag::kUnset) return EnvMutation{EnvUnset{std::move(*key)}};
  if (!value) return Err{decode::missing_field("value")};
  return EnvMutation{EnvSet{std::move(*key), std::move(*value)}};
}

// The fields of an array entry: the elements after the tag, in order.
Result<EnvMutation> read_fields_from_elements(EnvTag tag, std::span<const json> elements) {
  const std::size_t wanted = tag == EnvTag::kSet ? 2 : 1;
  const std::string_view too_few = tag == EnvTag::kSet ? "struct variant EnvMutation::Set with 2 elements"
                                                       : "struct variant EnvMutation::Unset with 1 element";
  const std::string_view too_many = tag == EnvTag::kSet ? "2 elements in sequence" : "1 element in sequence";
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < wanted; ++i) {
    if (i == elements.size()) return Err{decode::invalid_length(i, too_few)};
    auto text = read_text(elements[i]);
    if (!text) return std::move(text).take_error();
    fields.push_back(std::move(text).value());
  }
  if (elements.size() > wanted) return Err{decode::invalid_length(elements.size(), too_many)};
  if (tag == EnvTag::kUnset) return EnvMutation{EnvUnset{std::move(fields[0])}};
  return EnvMutation{EnvSet{std::move(fields[0]), std::move(fields[1])}};
}

}  // namespace

Result<EnvMutation> read_env_mutation(const json& value) {
  if (value.is_object()) {
    // The tag is read wherever "op" stands among the members, before any other member is examined.
    const auto op = value.find("op");
    if (op == value.end()) return Err{decode::missing_field("op")};
    auto tag = match_env_mutation_tag(*op);
    if (!tag) return std::move(tag).take_error();
    return read_fields_from_members(tag.value(), value);
  }
  if (value.is_array()) {
    if (value.empty()) return Err{decode::missing_field("op")};
    const auto& elements = value.get_ref<const json::array_t&>();
    auto tag = match_env_mutation_tag(elements.front());
    if (!tag) return std::move(tag).take_error();
    return read_fields_from_elements(tag.value(), std::span<const json>(elements).subspan(1));
  }
  return Err{decode::invalid_type(value, "internally tagged enum EnvMutation")};
}

Result<std::vector<EnvMutation>> read_env_list(const json& value) {
  std::vector<EnvMutation> list;
  list.reserve(value.size());
  for (const auto& element : value) {
    auto mutation = read_env_mutation(element);
    if (!mutation) return std::move(mutation).take_error();
    list.push_back(std::move(mutation).value());
  }
  return list;
}

}  // namespace paneloom::pty
