// The shell every terminal runs: the same rc file for all, a prompt in the colour the screen probe looks
// for (with the cursor hidden, so blinking never looks like a drawn key), and an optional job that runs
// before the first prompt and leaves its wall time, measured inside the shell, in a file.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { freshFolders } from "../../../tests/e2e/lib/app.mjs";
import { waitFor } from "../../../tests/e2e/lib/wait.mjs";
import { promptColour } from "./screen.mjs";

/**
 * Fresh folders for one start, with the rc file as ~/.bashrc (the peers get it through --rcfile,
 * since some set HOME from the password file). `job`, if given, makes the job's shell text from the shell.
 */
export function prepareShell(job = null) {
  const folders = freshFolders();
  const file = (name) => join(folders.root, name);
  const shell = {
    folders,
    rc: join(folders.home, ".bashrc"),
    result: file("result"),
    started: file("started"),
    size: file("size"),
  };
  const [r, g, b] = promptColour;
  const lines = [
    "unset HISTFILE",
    `PS1='\\[\\e[?25l\\e[48;2;${r};${g};${b}m\\]bench\\[\\e[0m\\] '`,
    `PROMPT_COMMAND='stty size > ${shell.size}.part && mv ${shell.size}.part ${shell.size}'`,
  ];
  if (job) {
    writeFileSync(file("job"), job(shell));
    lines.push(`. ${file("job")}`);
  }
  writeFileSync(shell.rc, lines.join("\n") + "\n");
  return shell;
}

/**
 * Shell text that runs `command` and writes its wall time in microseconds to the result file; the
 * started file appears just before it runs.
 */
export function timedJob(command, shell) {
  return [
    `: > ${shell.started}`,
    "s=$(date +%s%N)",
    command,
    "e=$(date +%s%N)",
    `echo $(((e - s) / 1000)) > ${shell.result}.part && mv ${shell.result}.part ${shell.result}`,
  ].join("\n");
}

/** The job's wall time in seconds, once written. */
export async function jobSeconds(shell, { timeout = 300000 } = {}) {
  const text = await waitFor(
    () => existsSync(shell.result) && readFileSync(shell.result, "utf8"),
    { timeout, interval: 20, message: "the job's wall time" },
  );
  return Number(text) / 1e6;
}

/** Resolves once the job is about to run. */
export function jobStarted(shell, { timeout = 120000 } = {}) {
  return waitFor(() => existsSync(shell.started), {
    timeout,
    interval: 10,
    message: "the job's start",
  });
}

/** {rows, cols} of the shell's terminal at its last prompt, or null before one. */
export function terminalSize(shell) {
  if (!existsSync(shell.size)) return null;
  const [rows, cols] = readFileSync(shell.size, "utf8")
    .trim()
    .split(" ")
    .map(Number);
  return rows > 0 && cols > 0 ? { rows, cols } : null;
}
