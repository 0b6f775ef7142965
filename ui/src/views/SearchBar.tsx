// Incremental search in one pane's terminal. The terminal is looked up at every use, so after a
// restart of the pane the bar acts on the new one.
import { useState, type KeyboardEvent } from "react";
import { uiStore } from "../model/uiStore";
import { getSession } from "../terminal/sessionRegistry";
import { useTranslate } from "./hooks/useTranslate";

export function SearchBar({ paneId }: { paneId: string }) {
  const t = useTranslate();
  const [query, setQuery] = useState("");

  const search = (text: string) => {
    setQuery(text);
    // The match grows from the current one as the text is typed; an empty field searches nothing.
    if (text !== "") getSession(paneId)?.search.findNext(text, { incremental: true });
  };

  const step = (forward: boolean) => {
    const session = getSession(paneId);
    if (!session || query === "") return;
    if (forward) session.search.findNext(query);
    else session.search.findPrevious(query);
  };

  const close = () => {
    const session = getSession(paneId);
    session?.term.clearSelection();
    session?.term.focus();
    uiStore.getState().closeSearch();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Enter that confirms an input-method composition belongs to the composition.
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      step(!event.shiftKey);
    } else if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  };

  return (
    <div className="pane-search" onPointerDown={(event) => event.stopPropagation()}>
      <input
        autoFocus
        value={query}
        placeholder={t("search.placeholder")}
        onChange={(event) => search(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <button title={t("search.prev")} onClick={() => step(false)}>
        ↑
      </button>
      <button title={t("search.next")} onClick={() => step(true)}>
        ↓
      </button>
      <button title={t("search.close")} onClick={close}>
        ×
      </button>
    </div>
  );
}
