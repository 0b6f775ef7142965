#pragma once
// The program's start: runs the host and turns an unrecoverable failure into exit code 101.

namespace paneloom::lib::run {

/** Calls `run_host`; nothing else. */
void host_main();

/** 0 when `host_main` returns; 101 after writing the message of a failure that escaped it. */
int process_entry(int argc, char** argv);

}  // namespace paneloom::lib::run
