#include "pty/pty_manager.h"

#include <map>
#include <mutex>

#include "pty/pty_session.h"
#include "pty/session_threads.h"
#include "pty/spawn_command.h"

namespace paneloom::pty {

struct PtyManager::State {
  std::mutex mutex;
  // Pane ids compare byte for byte, so case matters.
  std::map<std::string, std::unique_ptr<PtySession>, std::less<>> sessions;
};

namespace {

// The input goes first, so that writes still waiting are answered as cancelled rather than by the
// terminal the hangup is about to close; then the shell and its session end, as a closed pane's do.
void end_session(PtySession& session) {
  session.writer.reset();
  (void)session.killer->kill();
}

}  // namespace

PtyManager::PtyManager() : state_(std::make_unique<State>()) {}
PtyManager::~PtyManager() = default;

Status PtyManager::spawn(std::string pane_id, SpawnOpts opts, shell::OutputChannelPtr on_output) {
  if (auto names = check_variable_names(opts.env); !names) return names;
  // All the slow work runs without the lock; the lock covers only storing the session.
  const platform::pty::ConsoleSize size{opts.rows ? opts.rows : std::uint16_t{24},
                                        opts.cols ? opts.cols : std::uint16_t{80}};
  auto pair = platform::pty::open_console(size);
  if (!pair) return std::move(pair).take_error();
  auto& [console, shell_side] = pair.value();
  auto composed = compose_command(opts);
  if (!composed) return std::move(composed).take_error();
  const platform::pty::Command& command = composed.value();

  // Taken before the shell starts, so that failing here leaves no process behind.
  auto reader = console->clone_reader();
  if (!reader) return std::move(reader).take_error();
  auto input = console->take_writer();
  if (!input) return std::move(input).take_error();
  auto writer = SessionWriter::start(std::move(input).value());
  if (!writer) return std::move(writer).take_error();

  auto process = shell_side->spawn(command);
  if (!process) return std::move(process).take_error();
  shell_side.reset();
  auto killer = process.value()->clone_killer();
  if (auto started =
          start_session_threads(std::move(reader).value(), std::move(process).value(), std::move(on_output));
      !started)
    return started;

  auto session =
      std::make_unique<PtySession>(std::move(writer).value(), std::move(console), std::move(killer));
  {
    std::lock_guard lock(state_->mutex);
    // The replaced session comes back in `session`.
    std::swap(state_->sessions[std::move(pane_id)], session);
  }
  // A replaced session has no pane any more: it ends as a closed pane's does, and its exit goes to
  // the old channel.
  if (session) end_session(*session);
  session.reset();
  return ok_status();
}

void PtyManager::write(std::string pane_id, std::string data, std::function<void(Status)> done) {
  {
    std::lock_guard lock(state_->mutex);
    auto found = state_->sessions.find(pane_id);
    // Queued, not written: the session's writer waits for the console, so no lock is held meanwhile.
    if (found != state_->sessions.end())
      return found->second->writer->write(std::move(data), std::move(done));
  }
  done(Err{"pane not found"});
}

Status PtyManager::resize(const std::string& pane_id, std::uint16_t cols, std::uint16_t rows) {
  std::lock_guard lock(state_->mutex);
  auto found = state_->sessions.find(pane_id);
  if (found == state_->sessions.end()) return Err{"pane not found"};
  return found->second->console->resize({rows, cols});
}

void PtyManager::kill(const std::string& pane_id) {
  std::unique_ptr<PtySession> ended;
  {
    std::lock_guard lock(state_->mutex);
    auto found = state_->sessions.find(pane_id);
    if (found == state_->sessions.end()) return;
    // Its watcher then reports code 1; the session is freed once the lock is released.
    end_session(*found->second);
    ended = std::move(found->second);
    state_->sessions.erase(found);
  }
}

void PtyManager::kill_all() {
  std::map<std::string, std::unique_ptr<PtySession>, std::less<>> ended;
  {
    std::lock_guard lock(state_->mutex);
    ended.swap(state_->sessions);
    for (auto& [pane_id, session] : ended) end_session(*session);
  }
}

}  // namespace paneloom::pty
