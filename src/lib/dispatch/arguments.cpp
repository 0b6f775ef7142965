/*
 * Arguments reads one command's inputs from its CommandRequest. manager and app come from the
 * request's application handle. text, u16, spawn_opts and channel each go through lookup, which
 * requires a JSON object payload holding the key, and then check the value's kind. Failures are
 * wrapped by invalid_args with the key and command name, except the unmanaged-state error and a
 * badly formed channel reference. The reader keeps only a reference to the request, so each value
 * must be read while the request is alive.
 */
#include "lib/dispatch/arguments.h"

#include "base/decode_errors.h"

namespace paneloom::lib::dispatch {

Arguments::Arguments(const shell::CommandRequest& request) : request_(request) {}

Result<std::shared_ptr<pty::PtyManager>> Arguments::manager() const {
  // state().get yields an empty pointer when no PtyManager was registered with manage, and that
  // case becomes the error below.
  if (auto manager = request_.app->state().get<pty::PtyManager>()) return manager;
  return Err{"state not managed for field `manager` on command `" + request_.name +
             "`. You must call `.manage()` before using this command"};
}

Result<std::shared_ptr<shell::AppHandle>> Arguments::app() const { return request_.app; }

Result<std::string> Arguments::text(std::string_view key) const {
  auto found = lookup(key);
  // A missing key or a bytes payload was already wrapped by invalid_args inside lookup, so the
  // error is passed on unchanged.
  if (!found) return std::move(found).take_error();
  const nlohmann::json& value = *found.value();
  if (!value.is_string()) return invalid_args(key, base::invalid_type(value, "a string"));
  return value.get<std::string>();
}

Result<std::uint16_t> Arguments::u16(std::string_view key) const {
  auto found = lookup(key);
  if (!found) return std::move(found).take_error();
  const nlohmann::json& value = *found.value();
  // 80.0 fails here as an invalid type. -1 and 70000 pass this test and fail the range test below
  // as invalid values.
  if (!value.is_number_integer()) return invalid_args(key, base::invalid_type(value, "u16"));
  // Parsed text holds every non-negative integer as unsigned; a value built in code may hold it signed.
  const bool in_range = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= 0xFFFF
                            : value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= 0xFFFF;
  if (!in_range) return invalid_args(key, base::invalid_value(value, "u16"));
  // Once the range test has passed, a signed value is non-negative, so reading it as unsigned
  // gives the same number, for example 80 stays 80.
  return static_cast<std::uint16_t>(value.get<std::uint64_t>());
}

Result<pty::SpawnOpts> Arguments::spawn_opts(std::string_view key) const {
  auto found = lookup(key);
  if (!found) return std::move(found).take_error();
  // Errors from the options decoder are wrapped with the key and command name below.
  auto opts = pty::decode_spawn_opts_arg(*found.value());
  if (!opts) return invalid_args(key, opts.error());
  return opts;
}

Result<shell::OutputChannelPtr> Arguments::channel(std::string_view key) const {
  auto found = lookup(key);
  if (!found) return std::move(found).take_error();
  const nlohmann::json& value = *found.value();
  if (!value.is_string()) return invalid_args(key, base::invalid_type(value, "a string"));
  const auto& text = value.get_ref<const std::string&>();
  // The prefix followed by "42" yields id 42. Any other form is rejected below without the
  // invalid-args prefix.
  const auto id = parse_channel_ref(text);
  if (!id)
    return Err{"invalid channel value `" + text + "`, expected a string in the `" +
               std::string(shell::kChannelPrefix) + "ID` format"};
  return request_.app->channel(*id);
}

Result<const nlohmann::json*> Arguments::lookup(std::string_view key) const {
  // The payload is either JSON or bytes, and a bytes payload has no keys to look up.
  const auto* json = std::get_if<nlohmann::json>(&request_.payload);
  if (!json)
    return invalid_args(key, "command " + request_.name + " expected a value for key " + std::string(key) +
                                 " but the IPC call used a bytes payload");
  // A JSON payload that is not an object, such as an array, is treated like an object that lacks
  // the key.
  if (json->is_object()) {
    // A present key holding null is found here and fails its kind test.
    auto member = json->find(key);
    if (member != json->end()) return &*member;
  }
  return invalid_args(key, "command " + request_.name + " missing required key " + std::string(key));
}

// For key "cols", command "resize_pty" and reason "invalid type: floating point `80.0`, expected
// u16", the text is "invalid args `cols` for command `resize_pty`: invalid type: floating point
// `80.0`, expected u16".
Err Arguments::invalid_args(std::string_view key, std::string_view reason) const {
  return Err{"invalid args `" + std::string(key) + "` for command `" + request_.name +
             "`: " + std::string(reason)};
}

std::optional<std::uint64_t> parse_channel_ref(std::string_view text) {
  // Text without the prefix is refused before any number is parsed. Only the remainder after the
  // prefix goes to parse_channel_id.
  if (!text.starts_with(shell::kChannelPrefix)) return std::nullopt;
  return shell::parse_channel_id(text.substr(shell::kChannelPrefix.size()));
}

}  // namespace paneloom::lib::dispatch
