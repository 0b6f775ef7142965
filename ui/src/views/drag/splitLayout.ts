// A split's two sizes from the settled layout its panel group reports.
import type { Layout } from "react-resizable-panels";

/** The first and the second child's share in percent, when the layout holds both; else null. */
export function splitSizesFromLayout(
  layout: Layout,
  firstId: string,
  secondId: string,
): [number, number] | null {
  const first = layout[firstId];
  const second = layout[secondId];
  if (typeof first !== "number" || typeof second !== "number") return null;
  return [first, second];
}
