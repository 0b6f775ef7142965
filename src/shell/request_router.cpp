/*
 * Parses a page call's text into a command name and arguments, then sends each call one of three
 * ways. Channel acknowledgements and closes go straight to the channel hub; dotted shell
 * operations are checked against the window's grant and performed now or later; any other name
 * becomes a CommandRequest for the host's handler, whose Reply carries the answer back.
 */
#include "shell/request_router.h"

#include "base/json_text.h"
#include "shell/call_text.h"

namespace paneloom::shell {

namespace {

using nlohmann::json;

// Only integers stored as unsigned count; -1 or 2.5 fail, so ids and counts are never negative.
bool is_count(const json& value) { return value.is_number_unsigned(); }

}  // namespace

Result<PageCall> parse_page_call(std::string_view text) {
  auto parsed = parse_call_text(text);
  if (!parsed) return std::move(parsed).take_error();
  json call = std::move(parsed).value();
  if (call.is_discarded() || !call.is_object()) return Err{"invalid call: not a JSON object"};
  const auto cmd = call.find("cmd");
  if (cmd == call.end() || !cmd->is_string()) return Err{"invalid call: `cmd` must be a string"};
  const auto args = call.find("args");
  // A missing args becomes an empty object; a present one is moved out whatever its JSON type.
  return PageCall{cmd->get<std::string>(), args == call.end() ? json::object() : std::move(*args)};
}

RequestRouter::RequestRouter(const PermissionAuthority& permissions, std::string window_label,
                             ChannelHub& channels, ShellOperations& operations, CommandHandler handler,
                             std::shared_ptr<AppHandle> app)
    : permissions_(permissions),
      window_label_(std::move(window_label)),
      channels_(channels),
      operations_(operations),
      handler_(std::move(handler)),
      app_(std::move(app)) {}

void RequestRouter::route(PageCall call, std::shared_ptr<AnswerOnce> answer) {
  // Channel plumbing is checked before the dotted-name rule, so "channel.ack" needs no grant.
  if (call.name.starts_with("channel.")) {
    const Status done = route_channel_call(call);
    if (done) {
      answer->resolve_json("null");
    } else {
      answer->reject(done.error());
    }
    return;
  }
  if (is_shell_operation(call.name)) {
    if (Status allowed = permissions_.authorize(call.name, window_label_); !allowed) {
      answer->reject(allowed.error());
      return;
    }
    const auto answer_with = [answer](Result<json> result) {
      if (result) {
        answer->resolve_json(base::json_text(result.value()));
      } else {
        answer->reject(result.error());
      }
    };
    // Operations that answer later keep the callback; otherwise the same callback gets the
    // immediate result.
    if (operations_.perform_later(call.name, call.args, answer_with)) return;
    answer_with(operations_.perform(call.name, call.args));
    return;
  }

  // Moved, never copied: copying a JSON value recurses once per level of nesting.
  CommandRequest request{call.name, std::move(call.args), app_,
                         Reply([answer](Answer reply) { answer->answer(std::move(reply)); })};
  // A false return means the handler knows no such command, and the call is rejected here.
  if (!handler_(std::move(request))) answer->reject("Command " + call.name + " not found");
}

Status RequestRouter::route_channel_call(const PageCall& call) {
  if (call.name == "channel.ack") {
    // {"acks": {"<id>": <count>, …}}: one call acknowledges what several channels handled.
    const auto acks = call.args.find("acks");
    if (acks == call.args.end() || !acks->is_object()) return Err{"channel.ack expects an object of counts"};
    // Stops at the first bad entry; acknowledgements already applied to earlier channels stay
    // applied.
    for (const auto& [id, count] : acks->items()) {
      const auto channel = parse_channel_id(id);
      if (!channel) return Err{"channel.ack: invalid channel id `" + id + "`"};
      if (!is_count(count)) return Err{"channel.ack: invalid count for channel " + id};
      channels_.acknowledge(*channel, count.get<std::size_t>());
    }
    return ok_status();
  }
  if (call.name == "channel.close") {
    const auto id = call.args.find("id");
    if (id == call.args.end() || !is_count(*id)) return Err{"channel.close expects a channel id"};
    channels_.close(id->get<std::uint64_t>());
    return ok_status();
  }
  // Any other channel.* name is refused like an ungranted operation.
  return Err{call.name + " not allowed on window " + window_label_};
}

}  // namespace paneloom::shell
