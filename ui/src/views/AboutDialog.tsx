// The About box: product name, version and rights line. Closed by its "×", a press outside it or Escape.
import { useRef, type PointerEvent } from "react";
import { useOverlay, useTakeFocus } from "./overlay";
import { useTranslate } from "./hooks/useTranslate";

export const PRODUCT_NAME = "Paneloom";
/** The same version the declared configuration carries; not asked of the host. */
export const APP_VERSION = "0.1.0";
/** The rights holder printed in the rights line. */
export const RIGHTS_HOLDER = "Tavic";

const keepPress = (event: PointerEvent) => event.stopPropagation();

export function AboutDialog({ onClose }: { onClose: () => void }) {
  const t = useTranslate();
  const year = new Date().getFullYear();
  const box = useRef<HTMLDivElement>(null);
  useOverlay(onClose);
  useTakeFocus(box);
  return (
    <div className="modal-backdrop" onPointerDown={onClose}>
      <div className="modal about-dialog" ref={box} tabIndex={-1} onPointerDown={keepPress}>
        <header className="modal-head">
          <span>{t("about.title")}</span>
          <button type="button" className="modal-x" title={t("win.close")} onClick={onClose}>
            ×
          </button>
        </header>
        <div className="about-body">
          <div className="about-name">{PRODUCT_NAME}</div>
          <div className="about-version">{t("about.version", { version: APP_VERSION })}</div>
          <div className="about-copyright">
            © {year} {RIGHTS_HOLDER}. {t("about.rights")}
          </div>
        </div>
      </div>
    </div>
  );
}
