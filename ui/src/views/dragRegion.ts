// Spread on an element whose bare surface moves the window (the window shell acts on the attribute).
import { DRAG_REGION_ATTRIBUTE } from "../host";

export const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "" };
