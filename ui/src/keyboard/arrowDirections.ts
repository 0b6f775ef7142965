// The pane-focus direction of an arrow key, told by the key's physical code.
import type { Direction } from "../model/paneTree";

const DIRECTION_BY_CODE: ReadonlyMap<string, Direction> = new Map([
  ["ArrowLeft", "left"],
  ["ArrowRight", "right"],
  ["ArrowUp", "up"],
  ["ArrowDown", "down"],
]);

/** The direction of an arrow key's `KeyboardEvent.code`; null for every other key. */
export function arrowDirections(code: string): Direction | null {
  return DIRECTION_BY_CODE.get(code) ?? null;
}
