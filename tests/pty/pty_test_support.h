#pragma once
// Helpers for the terminal-session suites: reading what a session sent, and processes by id.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pty/pty_event.h"
#include "pty/spawn_opts.h"
#include "support/base64.h"
#include "support/eventually.h"
#include "support/recording_channel.h"

namespace paneloom::testing {

/** What a session's messages add up to. */
struct Transcript {
  std::string output;                    // the data messages' bytes, joined in order
  std::vector<std::size_t> chunk_sizes;  // bytes per data message
  int exit_messages = 0;
  nlohmann::json exit_code;  // the last exit message's code
};

inline Transcript read_transcript(const std::vector<std::string>& messages) {
  Transcript transcript;
  for (const auto& text : messages) {
    const auto message = nlohmann::json::parse(text);
    // Output comes carried, as the page gets it; anything else is the exit message.
    if (message.contains("b")) {
      EXPECT_EQ(message.at("p"), pty::kPtyDataPrefix) << text;
      EXPECT_EQ(message.at("s"), pty::kPtyDataSuffix) << text;
      const std::string bytes = base64_decoded(message.at("b").get<std::string>());
      transcript.chunk_sizes.push_back(bytes.size());
      transcript.output += bytes;
    } else {
      EXPECT_EQ(message.at("type"), "exit") << text;
      ++transcript.exit_messages;
      transcript.exit_code = message.at("code");
    }
  }
  return transcript;
}

inline std::function<bool(const std::vector<std::string>&)> has_exited() {
  return [](const std::vector<std::string>& messages) { return read_transcript(messages).exit_messages > 0; };
}

inline std::function<bool(const std::vector<std::string>&)> output_contains(std::string text) {
  return [text = std::move(text)](const std::vector<std::string>& messages) {
    return read_transcript(messages).output.find(text) != std::string::npos;
  };
}

/** `/bin/sh -c script` at the default size. */
inline pty::SpawnOpts sh(std::string script) {
  pty::SpawnOpts opts;
  opts.shell = "/bin/sh";
  opts.args = {"-c", std::move(script)};
  return opts;
}

/** Running or sleeping: a process that is gone or a zombie does not count. */
inline bool process_alive(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

/** Whether /proc still lists the process, a zombie included. */
inline bool process_listed(long pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

/** The processes of session `sid` that are still running (zombies left out), from /proc. */
inline std::vector<long> session_members(long sid) {
  std::vector<long> members;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long parent = 0;
    long group = 0;
    long session = 0;
    if (rest >> state >> parent >> group >> session && session == sid && state != 'Z')
      members.push_back(std::stol(name));
  }
  return members;
}

/** The descriptors this process holds now, each with what it names. */
inline std::map<int, std::string> descriptor_targets() {
  std::map<int, std::string> targets;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    // Closed since it was listed (the listing's own among them).
    if (!error) targets[std::stoi(entry.path().filename().string())] = target.string();
  }
  return targets;
}

}  // namespace paneloom::testing
