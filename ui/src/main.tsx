// The script's entry: the stores come into being with their start values as their modules load, the
// model is handed its host, then the root view is rendered. The emulator's own rules are in each
// terminal's tree, not in the stylesheet.
import "./styles/index.css";
import "./model/shellCatalog";
import "./model/profileStore";
import "./model/workspaceStore";
import "./model/i18n/localeStore";
import "./model/uiStore";
import { createRoot } from "react-dom/client";
import { modelHost } from "./host";
import { connectModelHost } from "./model/hostPort";
import { AppRoot } from "./views/AppRoot";

connectModelHost(modelHost);
createRoot(document.getElementById("root")!).render(<AppRoot />);
