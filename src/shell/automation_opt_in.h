#pragma once
// Test runs only: our opt-in to automation, which each shell turns into its engine's own.
namespace paneloom::shell {

/** Whether the process was started with PANELOOM_AUTOMATION=1 (exactly). */
bool automation_opted_in();

}  // namespace paneloom::shell
