// The frameless window's own title bar: the tab strip, then the window buttons. Its bare surface
// moves the window; a double press there maximises or restores it.
import { dragRegion } from "./dragRegion";
import { TabStrip } from "./TabStrip";
import { WindowControls } from "./WindowControls";

export function TitleBar() {
  return (
    <div className="titlebar" {...dragRegion}>
      <TabStrip />
      <WindowControls />
    </div>
  );
}
