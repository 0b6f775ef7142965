#pragma once
// Reading one command's arguments by key and kind; every failure is the text the call is rejected with.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "pty/pty_manager.h"
#include "pty/spawn_opts.h"
#include "shell/command_request.h"

namespace paneloom::lib::dispatch {

class Arguments {
 public:
  /** Reads from the request's payload and application handle, which must outlive this reader. */
  explicit Arguments(const shell::CommandRequest& request);

  /** The managed PtyManager; never read from the JSON arguments. */
  Result<std::shared_ptr<pty::PtyManager>> manager() const;
  /** The requesting application handle; never read from the JSON arguments, never fails. */
  Result<std::shared_ptr<shell::AppHandle>> app() const;

  /** A JSON string, unchanged. */
  Result<std::string> text(std::string_view key) const;
  /** A JSON integer from 0 to 65535 (80.0 is floating point, hence refused). */
  Result<std::uint16_t> u16(std::string_view key) const;
  Result<pty::SpawnOpts> spawn_opts(std::string_view key) const;
  /** A channel reference string; a string of another form is refused without the invalid-args wrapping. */
  Result<shell::OutputChannelPtr> channel(std::string_view key) const;

 private:
  Result<const nlohmann::json*> lookup(std::string_view key) const;
  Err invalid_args(std::string_view key, std::string_view reason) const;

  const shell::CommandRequest& request_;
};

/** The channel id of a reference: the channel prefix and then only a decimal number that fits 64 bits. */
std::optional<std::uint64_t> parse_channel_ref(std::string_view text);

}  // namespace paneloom::lib::dispatch
