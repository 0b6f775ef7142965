#pragma once
// What a shell is started with: program, arguments, working directory and environment.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paneloom::platform::pty {

/** Variable name to value; this system compares names exactly, case included. */
using Environment = std::map<std::string, std::string, std::less<>>;

/** The host process's environment as it is at this moment. */
Environment host_environment();

class Command {
 public:
  /** The argument list is the program alone; the environment is the host's, read now. */
  explicit Command(std::string program);

  void arg(std::string value) { args_.push_back(std::move(value)); }
  /** Used when it names an existing folder as the shell starts. */
  void cwd(std::string directory) { cwd_ = std::move(directory); }
  /** Replaces the variable of exactly that name. */
  void set_env(std::string name, std::string value);
  void unset_env(std::string_view name);

  const std::string& program() const { return program_; }
  const std::vector<std::string>& args() const { return args_; }
  const std::optional<std::string>& cwd() const { return cwd_; }
  const Environment& env() const { return env_; }
  const std::string* find_env(std::string_view name) const;

 private:
  std::string program_;
  std::vector<std::string> args_;
  std::optional<std::string> cwd_;
  Environment env_;
};

}  // namespace paneloom::platform::pty
