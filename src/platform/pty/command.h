#pragma once
// What a shell is started with: program, arguments, working directory and environment.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paneloom::platform::pty {

/** Variable name to value, names compared exactly, case included: the host's own table. */
using Environment = std::map<std::string, std::string, std::less<>>;

/**
 * Orders variable names as this system matches them: exactly on POSIX, without regard to case on
 * Windows (by the lower-cased names).
 */
struct VariableNameLess {
  using is_transparent = void;
  bool operator()(std::string_view left, std::string_view right) const;
};

/** A command's variables, one entry per name as the system matches names. */
using CommandEnvironment = std::map<std::string, std::string, VariableNameLess>;

/** Replaces the entry the name matches; the entry then carries the name in this letter case. */
void assign_variable(CommandEnvironment& env, std::string name, std::string value);

/** The host process's environment as it is at this moment. */
Environment host_environment();

/** What a command's environment starts as: the host's, with what else the system adds to it. */
CommandEnvironment base_environment();

/**
 * The most a command's environment may hold, each variable counted as its name, "=", its value and
 * a terminator: about what the system hands a program. Past it the command could not start anyway.
 */
std::size_t environment_limit();

/** The system's own text for an environment past environment_limit(). */
std::string environment_too_large_text();

class Command {
 public:
  /** The argument list is the program alone; the environment is the base environment, read now. */
  explicit Command(std::string program);

  void arg(std::string value) { args_.push_back(std::move(value)); }
  /** Used when it names an existing folder as the shell starts. */
  void cwd(std::string directory) { cwd_ = std::move(directory); }
  /** Replaces the variable the name matches; the entry then carries the name as given here. */
  void set_env(std::string name, std::string value);
  void unset_env(std::string_view name);

  const std::string& program() const { return program_; }
  const std::vector<std::string>& args() const { return args_; }
  const std::optional<std::string>& cwd() const { return cwd_; }
  const CommandEnvironment& env() const { return env_; }
  const std::string* find_env(std::string_view name) const;

 private:
  std::string program_;
  std::vector<std::string> args_;
  std::optional<std::string> cwd_;
  CommandEnvironment env_;
};

}  // namespace paneloom::platform::pty
