// The script's entry: the stores come into being with their start values as their modules load, then
// the root view is rendered. The emulator's own rules are in each terminal's tree, not in the stylesheet.
import "./styles/index.css";
import "./model/shellCatalog";
import "./model/profileStore";
import "./model/workspaceStore";
import "./model/i18n/localeStore";
import "./model/uiStore";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./views/AppRoot";

createRoot(document.getElementById("root")!).render(<AppRoot />);
