/*
 * Routes a host command by its name to a row of kCommands. Each row calls run with a body and a
 * list of readers. run calls the readers in order against the request's Arguments and rejects the
 * reply with the first error. Only when every reader succeeds does run call the body, moving the
 * values in. Bodies answer the reply through answer or directly, except write_pty, which moves the
 * reply into the write's completion callback. dispatch_command turns memory failures that escape a
 * row into a rejection.
 */
#include "lib/dispatch/dispatcher.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "lib/commands/open_external.h"
#include "lib/commands/settings_files.h"
#include "lib/commands/shells.h"
#include "lib/dispatch/arguments.h"

namespace paneloom::lib::dispatch {
namespace {

using dispatch::Arguments;
using shell::Reply;
using ManagerPtr = std::shared_ptr<pty::PtyManager>;
using AppPtr = std::shared_ptr<shell::AppHandle>;

// One argument of a row: how it is read from the request.
constexpr auto manager = [](const Arguments& args) { return args.manager(); };
constexpr auto app = [](const Arguments& args) { return args.app(); };
// The keyed readers capture the key as a view, which stays valid here because every key passed is
// a string literal.
auto text(std::string_view key) {
  return [key](const Arguments& args) { return args.text(key); };
}
auto u16(std::string_view key) {
  return [key](const Arguments& args) { return args.u16(key); };
}
auto spawn_opts(std::string_view key) {
  return [key](const Arguments& args) { return args.spawn_opts(key); };
}
auto channel(std::string_view key) {
  return [key](const Arguments& args) { return args.channel(key); };
}

// The type a reader yields on success, with const and reference stripped: std::string for
// text(...), std::uint16_t for u16(...).
template <class Reader>
using ValueOf =
    std::remove_cvref_t<decltype(std::declval<Reader>()(std::declval<const Arguments&>()).value())>;

// Reads the arguments in order; the first failure is the answer, and neither the later arguments nor
// the body are reached. Values read so far are released with `values`.
template <class Body, class... Readers>
void run(const Arguments& args, Reply& reply, Body body, Readers... readers) {
  // Each slot starts empty and holds a value only after its reader succeeded, so the value types
  // need no default constructor.
  std::tuple<std::optional<ValueOf<Readers>>...> values;
  auto read = [&](auto& slot, const auto& reader) {
    auto result = reader(args);
    if (!result) {
      reply.reject(result.error());
      return false;
    }
    slot.emplace(std::move(result).value());
    return true;
  };
  // The && fold stops at the first false. For resize_pty with cols 80.0, the manager and paneId
  // are read, cols rejects the reply, and rows and the body are never reached.
  const bool all_read = std::apply([&](auto&... slots) { return (read(slots, readers) && ...); }, values);
  // The body gets the reply and then the values in reader order, so each row's reader list must
  // match its body's parameter order.
  if (all_read) std::apply([&](auto&... slots) { body(reply, std::move(*slots)...); }, values);
}

// Success resolves with JSON null, and failure rejects with the status's error text.
void answer(Reply& reply, const Status& status) {
  if (status)
    reply.resolve(nlohmann::json());
  else
    reply.reject(status.error());
}

// There are three outcomes: an error rejects, text present resolves as a JSON string, and nothing
// present resolves as null. The backup command's copy name or absence is answered the same way.
void answer(Reply& reply, const Result<std::optional<std::string>>& loaded) {
  if (!loaded)
    reply.reject(loaded.error());
  else if (loaded.value())
    reply.resolve(nlohmann::json(*loaded.value()));
  else
    reply.resolve(nlohmann::json());
}

// The rows of the command table.

void kill_pty(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, ManagerPtr sessions, std::string pane_id) {
        // The kill's outcome is not inspected, so the reply resolves null whenever both arguments
        // were read.
        sessions->kill(pane_id);
        answer_to.resolve(nlohmann::json());
      },
      manager, text("paneId"));
}

void spawn_pty(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, ManagerPtr sessions, std::string pane_id, pty::SpawnOpts opts,
         shell::OutputChannelPtr on_output) {
        answer(answer_to, sessions->spawn(std::move(pane_id), std::move(opts), std::move(on_output)));
      },
      manager, text("paneId"), spawn_opts("opts"), channel("onOutput"));
}

// Answered when the pane's console has taken the bytes, possibly later and on another thread, so
// the reply moves into the callback (shared, since std::function must be copyable).
void write_pty(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, ManagerPtr sessions, std::string pane_id, std::string data) {
        auto later = std::make_shared<Reply>(std::move(answer_to));
        // answer_to is moved-from after the line above, so only the callback's copy of the reply
        // may answer from here on.
        sessions->write(std::move(pane_id), std::move(data),
                        [later](Status status) { answer(*later, status); });
      },
      manager, text("paneId"), text("data"));
}

void resize_pty(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, ManagerPtr sessions, std::string pane_id, std::uint16_t cols, std::uint16_t rows) {
        // cols and rows are already limited to 0..65535 by u16, and zero is accepted there.
        answer(answer_to, sessions->resize(pane_id, cols, rows));
      },
      manager, text("paneId"), u16("cols"), u16("rows"));
}

void detect_shells(const Arguments&, Reply& reply) {
  // No argument is read, so any payload, bytes included, is accepted for this command.
  reply.resolve(commands::shells_to_json(commands::detect_shells()));
}

void open_external(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, std::string url) { answer(answer_to, commands::open_external(std::move(url))); },
      text("url"));
}

void load_profiles(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, AppPtr handle) {
        answer(answer_to, commands::load_profiles(handle->identifier()));
      },
      app);
}

void save_profiles(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, AppPtr handle, std::string contents) {
        answer(answer_to, commands::save_profiles(handle->identifier(), std::move(contents)));
      },
      app, text("contents"));
}

void load_workspace(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, AppPtr handle) {
        answer(answer_to, commands::load_workspace(handle->identifier()));
      },
      app);
}

void save_workspace(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, AppPtr handle, std::string contents) {
        answer(answer_to, commands::save_workspace(handle->identifier(), std::move(contents)));
      },
      app, text("contents"));
}

void backup_settings_file(const Arguments& args, Reply& reply) {
  run(
      args, reply,
      [](Reply& answer_to, AppPtr handle, std::string file) {
        // The file value is passed on exactly as received, and which names are accepted is decided
        // by backup_settings_file.
        answer(answer_to, commands::backup_settings_file(handle->identifier(), file));
      },
      app, text("file"));
}

using Row = void (*)(const Arguments&, Reply&);

// The single rejection text for both bad_alloc and length_error.
constexpr const char* kOutOfMemory = "out of memory";

struct Command {
  std::string_view name;
  Row row;
};

// command_names reports the rows in this order, and find_row returns the first row whose name
// matches.
constexpr Command kCommands[] = {
    {"spawn_pty", spawn_pty},
    {"write_pty", write_pty},
    {"resize_pty", resize_pty},
    {"kill_pty", kill_pty},
    {"detect_shells", detect_shells},
    {"open_external", open_external},
    {"load_profiles", load_profiles},
    {"save_profiles", save_profiles},
    {"load_workspace", load_workspace},
    {"save_workspace", save_workspace},
    {"backup_settings_file", backup_settings_file},
};

// Exact bytes only: no case folding, no trimming.
Row find_row(std::string_view name) {
  // A linear scan of the rows, so lookup cost grows with the number of commands.
  for (const Command& command : kCommands)
    if (command.name == name) return command.row;
  return nullptr;
}

}  // namespace

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const Command& command : kCommands) names.push_back(command.name);
  return names;
}

// The request is taken by value and lives for the whole call, which keeps the reference held by
// Arguments valid while the row runs.
bool dispatch_command(shell::CommandRequest request) {
  const Row row = find_row(request.name);
  // For an unknown name the reply is never touched, so the request is released unanswered.
  if (!row) return false;
  // A body that runs out of memory fails its call; nothing a call asks for may end the host. A reply
  // already handed to a callback is that callback's to answer, and this one then answers nothing.
  try {
    // The temporary Arguments lives until the end of this statement, which covers the whole row
    // including its body.
    row(Arguments(request), request.reply);
  } catch (const std::bad_alloc&) {
    request.reply.reject(kOutOfMemory);
  } catch (const std::length_error&) {
    // A length_error, such as a string growing past its maximum size, is answered like exhaustion.
    // Other exception types are not caught here.
    request.reply.reject(kOutOfMemory);
  }
  return true;
}

}  // namespace paneloom::lib::dispatch
