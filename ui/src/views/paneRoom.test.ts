import { floorSize } from "../model/splitFloor";
import { estimateTabRoom } from "./paneRoom";

afterEach(() => {
  document.documentElement.style.removeProperty("--titlebar-h");
  vi.unstubAllGlobals();
});

function windowOf(width: number, height: number) {
  vi.stubGlobal("innerWidth", width);
  vi.stubGlobal("innerHeight", height);
}

test("the tab is the window below the title bar, its cells as big as the font and line say", () => {
  windowOf(1000, 680);
  document.documentElement.style.setProperty("--titlebar-h", "40px");
  const room = estimateTabRoom(14)!;
  expect(room).toMatchObject({ width: 1000, height: 640, separator: 6 });
  // Ten columns of 8.4 px beside the padding and the bar; two lines of 16.8 px at 1.2 below the
  // header and the padding; a pixel each for the fit's whole pixels.
  expect(floorSize(room).width).toBeCloseTo(12 + 4 + 14 + 1 + 84);
  expect(floorSize(room).height).toBeCloseTo(24 + 16 + 1 + 2 * 16.8 * 1.2);
});

test("without the title bar's height the whole window counts", () => {
  windowOf(800, 600);
  expect(estimateTabRoom(14)).toMatchObject({ width: 800, height: 600 });
});

test.each([
  [0, 600],
  [800, 30],
])("a window of %i x %i holds no tab below a 40 px title bar", (width, height) => {
  windowOf(width, height);
  document.documentElement.style.setProperty("--titlebar-h", "40px");
  expect(estimateTabRoom(14)).toBeNull();
});
