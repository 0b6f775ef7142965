// The frameless window's own title bar: the tab strip, then the window buttons. Its bare surface
// moves the window; a double press there maximises or restores it.
import { dragRegion } from "./dragRegion";
import { TabStrip } from "./TabStrip";
import { ViewBoundary } from "./ViewBoundary";
import { WindowControls } from "./WindowControls";
import { useWorkspaceStore } from "./hooks/stores";

// A strip that fails leaves a filler that still moves the window.
const STRIP_FALLBACK = <div className="drag-fill" {...dragRegion} />;

export function TitleBar() {
  // The strip is drawn again after a failure once the tabs change.
  const tabs = useWorkspaceStore((s) => s.tabs);
  return (
    <div className="titlebar" {...dragRegion}>
      <ViewBoundary resetKey={tabs} fallback={STRIP_FALLBACK}>
        <TabStrip />
      </ViewBoundary>
      <ViewBoundary resetKey={null}>
        <WindowControls />
      </ViewBoundary>
    </div>
  );
}
