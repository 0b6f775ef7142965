// The workloads' input files, made once into a folder and reused while their size matches.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const MiB = 1024 * 1024;

/** 100 MiB of base64 text in lines of 76 characters (75 MiB of random bytes, encoded). */
function base64Text(path) {
  execFileSync("sh", [
    "-c",
    `head -c ${75 * MiB} /dev/urandom | base64 -w 76 > "$1"`,
    "sh",
    path,
  ]);
}

/** 20 MiB of lines of about 1,500 bytes: short words, each in its own foreground and background colour. */
function colouredLines(path) {
  const lines = [];
  let bytes = 0;
  for (let line = 0; bytes < 20 * MiB; line++) {
    let text = "";
    for (let word = 0; word < 80; word++) {
      const n = line + word;
      text += `\x1b[${n % 2 ? 1 : 22};${30 + (n % 8)};${40 + ((n * 3) % 8)}m${"colour".padEnd(9, String(n % 10))} `;
    }
    text += "\x1b[0m\n";
    lines.push(text);
    bytes += text.length;
  }
  writeFileSync(path, lines.join(""));
}

const makers = { "base64.txt": base64Text, "sgr.txt": colouredLines };

/** Paths of the input files in `folder`, making those that are missing. */
export function ensureInputs(folder) {
  mkdirSync(folder, { recursive: true });
  const paths = {};
  for (const [name, make] of Object.entries(makers)) {
    const path = join(folder, name);
    if (!existsSync(path) || statSync(path).size < MiB) make(path);
    paths[name] = path;
  }
  return paths;
}
