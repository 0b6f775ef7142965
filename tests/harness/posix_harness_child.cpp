/*
 * Starts the dispatch harness as a child process on POSIX and gives the tests byte-level access to
 * it. The constructor makes two close-on-exec pipes and uses posix_spawn to map their child ends
 * to the child's standard input and output, keeping the parent ends in Handles. write pushes
 * request bytes, read polls for one chunk of answers, close_input sends end of input, and
 * wait_exit reaps the child and keeps its code. The destructor kills and reaps a child whose exit
 * was never collected.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "harness_process.h"

extern char** environ;

namespace paneloom::testing {

std::string dispatch_harness_program() { return PANELOOM_DISPATCH_HARNESS; }

struct HarnessChild::Handles {
  pid_t pid = -1;
  int to_harness = -1;
  int from_harness = -1;
  std::optional<int> exit_code;
};

HarnessChild::HarnessChild(const std::vector<std::string>& entries, Environment kind)
    : handles_(std::make_unique<Handles>()) {
  int input[2], output[2];
  // O_CLOEXEC keeps these ends out of the child; only the dup2 copies on descriptors 0 and 1
  // survive the spawn.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  std::vector<std::string> env = entries;
  // The name kept includes its "=", so "PATH=" does not match "PATHEXT=...". Names the given
  // entries set are not copied from this process.
  for (char** entry = environ; kind == Environment::overlaid && *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    bool overridden = false;
    for (const auto& o : entries) overridden = overridden || o.starts_with(name);
    if (!overridden) env.push_back(text);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = dispatch_harness_program();
  char* argv[] = {program.data(), nullptr};
  const int spawned = posix_spawn(&handles_->pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends so the child sees end of input once to_harness closes, and
  // read sees end of output once the child exits.
  close(input[0]);
  close(output[1]);
  handles_->to_harness = input[1];
  handles_->from_harness = output[0];
  if (spawned != 0) throw std::runtime_error("cannot start the harness");
}

HarnessChild::~HarnessChild() {
  close_input();
  if (handles_->from_harness >= 0) close(handles_->from_harness);
  // exit_code is set only by wait_exit; otherwise the child is still unreaped and is killed here.
  if (handles_->pid > 0 && !handles_->exit_code) {
    kill(handles_->pid, SIGKILL);
    waitpid(handles_->pid, nullptr, 0);
  }
}

bool HarnessChild::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(handles_->to_harness, bytes.data(), bytes.size());
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

void HarnessChild::close_input() {
  if (handles_->to_harness >= 0) close(handles_->to_harness);
  handles_->to_harness = -1;
}

std::optional<std::string> HarnessChild::read(std::chrono::milliseconds timeout) {
  pollfd ready{handles_->from_harness, POLLIN, 0};
  // A timeout or a poll failure both give nullopt.
  if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  char chunk[4096];
  const ssize_t got = ::read(handles_->from_harness, chunk, sizeof chunk);
  if (got <= 0) return std::nullopt;
  return std::string(chunk, static_cast<std::size_t>(got));
}

int HarnessChild::wait_exit() {
  int status = 0;
  if (waitpid(handles_->pid, &status, 0) != handles_->pid) return -1;
  // A child ended by a signal reports 128 plus the signal number; for example, SIGKILL (9) gives
  // 137.
  handles_->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return *handles_->exit_code;
}

}  // namespace paneloom::testing
