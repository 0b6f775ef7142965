// The interface's share of a shell's output flood: a data message's base64 becomes one byte array,
// is parsed by the emulator, and is acknowledged once parsed. Run in ui/ with
// `npx vitest bench --run src/terminal/outputPath.bench.ts`.
import { bench, describe, vi } from "vitest";
import type { CarriedBytes } from "../host/channelMessage";
import { fakeHost, type FakeChannel } from "../test/fakeHost";
import { decodePtyEvent, type PtyEvent } from "./ptyEvent";
import { ensureSession, pruneSessions } from "./sessionRegistry";
import { installXtermStubs, testSpawn } from "./testSupport";

vi.mock("../host", () => import("../test/fakeHost"));

installXtermStubs();

const CHUNK = 8192;

/** A chunk's message as the host sends it: `yes` output, or a mix of text and colour escapes. */
function chunkOf(pattern: string): CarriedBytes {
  const bytes = new TextEncoder().encode(pattern.repeat(Math.ceil(CHUNK / pattern.length)));
  const b = btoa(String.fromCharCode(...bytes.subarray(0, CHUNK)));
  return { p: '{"type":"data","bytes":', b, s: "}" };
}

const yes = chunkOf("y\r\n");
const coloured = chunkOf("\x1b[32mok\x1b[0m src/terminal/paneTerminal.ts  12 KiB  ünïcödé €\r\n");

function channel(): FakeChannel<PtyEvent> {
  fakeHost.reset();
  fakeHost.respond("spawn_pty", null);
  pruneSessions(new Set());
  ensureSession("bench", testSpawn());
  return fakeHost.calls("spawn_pty")[0].args.onOutput as FakeChannel<PtyEvent>;
}

/** The host delivers messages in batches: all of a batch are handed over before any is acknowledged. */
const BATCH = 32;

async function pushBatch(target: FakeChannel<PtyEvent>, message: CarriedBytes): Promise<void> {
  const pushes: Promise<void>[] = [];
  for (let i = 0; i < BATCH; i++) pushes.push(target.push(decodePtyEvent(message)));
  await Promise.all(pushes);
}

describe(`a batch of ${BATCH} data messages of ${CHUNK / 1024} KiB (${(BATCH * CHUNK) / 1024} KiB), written and acknowledged`, () => {
  let yesChannel: FakeChannel<PtyEvent>;
  bench("yes", () => pushBatch(yesChannel, yes), {
    setup: () => void (yesChannel = channel()),
    time: 3000,
  });

  let mixedChannel: FakeChannel<PtyEvent>;
  bench("coloured text with multi-byte characters", () => pushBatch(mixedChannel, coloured), {
    setup: () => void (mixedChannel = channel()),
    time: 3000,
  });
});
