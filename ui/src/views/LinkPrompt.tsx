// Asks before a terminal hyperlink opens: a program's marked link may show one text and lead to
// another address, so the address itself is shown. Open hands it to the browser through the host,
// which accepts only http(s); Cancel, Escape or a press outside leaves it.
import { useRef, type PointerEvent } from "react";
import { invoke } from "../host";
import { uiStore } from "../model/uiStore";
import { useOverlay, useTakeFocus } from "./overlay";
import { useUiStore } from "./hooks/stores";
import { useTranslate } from "./hooks/useTranslate";

const keepPress = (event: PointerEvent) => event.stopPropagation();
const close = () => uiStore.getState().closeLinkPrompt();

function LinkPromptBox({ url }: { url: string }) {
  const t = useTranslate();
  const open = useRef<HTMLButtonElement>(null);
  useOverlay(close);
  useTakeFocus(open);
  const confirm = () => {
    close();
    invoke("open_external", { url }).catch(() => {});
  };
  return (
    <div className="modal-backdrop" onPointerDown={close}>
      <div className="modal link-prompt" role="dialog" onPointerDown={keepPress}>
        <header className="modal-head">
          <span>{t("link.title")}</span>
        </header>
        <div className="link-prompt-body">
          <div>{t("link.question")}</div>
          <div className="link-prompt-url">{url}</div>
          <div className="pm-actions">
            <button type="button" className="link-prompt-open" ref={open} onClick={confirm}>
              {t("link.open")}
            </button>
            <button type="button" className="link-prompt-cancel" onClick={close}>
              {t("link.cancel")}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}

/** Shown while a terminal hyperlink waits for the user's answer. */
export function LinkPrompt() {
  const url = useUiStore((s) => s.pendingLink);
  return url === null ? null : <LinkPromptBox key={url} url={url} />;
}
