#include "pty/pty_manager.h"

namespace paneloom::pty {

struct PtyManager::State {};

PtyManager::PtyManager() : state_(std::make_unique<State>()) {}
PtyManager::~PtyManager() = default;

Status PtyManager::spawn(std::string, SpawnOpts, window::OutputChannelPtr) { return Err{"not built yet"}; }
void PtyManager::write(std::string, std::string, std::function<void(Status)> done) { done(Err{"pane not found"}); }
Status PtyManager::resize(const std::string&, std::uint16_t, std::uint16_t) { return Err{"pane not found"}; }
void PtyManager::kill(const std::string&) {}

}  // namespace paneloom::pty
