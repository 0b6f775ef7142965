// The journeys' own bounds, without the app: a wait, a WebDriver command or a whole journey that never
// answers fails within its bound and says what it was waiting for.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { boundCommands } from "./lib/app.mjs";
import { WaitTimeout, openWaits, waitFor } from "./lib/wait.mjs";
import { nodeTestFlags } from "./lib/runner.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const never = () => new Promise(() => {});
const withoutTestContext = ({ NODE_TEST_CONTEXT, ...env }) => env;

describe("the journeys' bounds", () => {
  it("a wait whose check never answers fails at its deadline, naming what it waited for", async () => {
    const started = Date.now();
    await assert.rejects(
      waitFor(never, { timeout: 300, message: "the restore glyph" }),
      (error) => {
        assert.ok(error instanceof WaitTimeout);
        assert.match(error.message, /waiting for the restore glyph \(its check never answered\)/);
        return true;
      },
    );
    assert.ok(Date.now() - started < 5000, `failed after ${Date.now() - started} ms`);
    assert.deepEqual(openWaits(), []);
  });

  it("a wait whose check keeps failing gives the last error", async () => {
    const failing = () => {
      throw new Error("no such element");
    };
    await assert.rejects(
      waitFor(failing, { timeout: 200, message: "the menu" }),
      /timed out after 200 ms waiting for the menu \(last error: no such element\)/,
    );
  });

  it("a WebDriver command that never answers fails, naming the command", async () => {
    const driver = { execute: never };
    boundCommands(driver, 300);
    await assert.rejects(
      driver.execute({ getName: () => "elementClick" }),
      /timed out after 300 ms waiting for WebDriver's answer to elementClick/,
    );
  });

  it("a stuck journey fails within its bound, names its wait, and its file ends", () => {
    const started = Date.now();
    const run = spawnSync(
      process.execPath,
      [
        ...nodeTestFlags({ fileBound: 60000 }),
        "--test-reporter=tap",
        join(here, "fixtures", "stuck-journey.mjs"),
      ],
      {
        encoding: "utf8",
        timeout: 60000,
        // Without the runner's own marker, which would make the inner runner report to this one.
        env: { ...withoutTestContext(process.env), PANELOOM_E2E_JOURNEY_MS: "1500" },
      },
    );
    const took = Date.now() - started;
    assert.equal(run.error, undefined, `the run itself: ${run.error?.message}`);
    assert.notEqual(run.status, 0);
    assert.match(
      run.stdout,
      /the journey ran for more than 1\.5 s; it was waiting for a window that never maps/,
    );
    assert.ok(took < 30000, `the file took ${took} ms to end`);
  });
});
