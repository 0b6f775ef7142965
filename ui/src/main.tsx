import { createRoot } from "react-dom/client";
import { AppRoot } from "./views/AppRoot";

createRoot(document.getElementById("root")!).render(<AppRoot />);
