// The in-place field that renames a tab or a pane. Enter and Escape both leave it by taking the focus
// away, so the keys go back to the active pane as after any field; the keys of an input method's
// composition belong to the composition.
import { useRef, type KeyboardEvent, type PointerEvent } from "react";

export interface RenameFieldProps {
  className: string;
  title: string;
  /** The typed text, when the field is left other than by Escape. */
  onCommit(typed: string): void;
  /** Once, however the field is left, after any commit. */
  onDone(): void;
  onPointerDown?(event: PointerEvent<HTMLInputElement>): void;
}

/**
 * Whether the key belongs to an input method: the Enter that confirms a composition, the Escape that
 * cancels it. Some engines end the composition before that key-down arrives and mark it only by the
 * key code of a key the input method processed.
 */
function composing(event: KeyboardEvent): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

export function RenameField({
  className,
  title,
  onCommit,
  onDone,
  onPointerDown,
}: RenameFieldProps) {
  const cancelled = useRef(false);
  const ended = useRef(false);

  const end = (typed: string) => {
    if (ended.current) return;
    ended.current = true;
    if (!cancelled.current) onCommit(typed);
    onDone();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (composing(event) || (event.key !== "Enter" && event.key !== "Escape")) return;
    event.preventDefault();
    cancelled.current = event.key === "Escape";
    const field = event.currentTarget;
    // A field taken off the page while it has the focus drops the focus without a blur, and the keys
    // would fall to nothing; leaving it first lets the focus go back to the active pane.
    if (document.activeElement === field) field.blur();
    end(field.value);
  };

  return (
    <input
      className={className}
      autoFocus
      defaultValue={title}
      onPointerDown={onPointerDown}
      onBlur={(event) => end(event.currentTarget.value)}
      onKeyDown={onKeyDown}
    />
  );
}
