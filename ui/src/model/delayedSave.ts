// One delayed write of a settings file: every change restarts its timer, and the window's close
// writes at once what is still waiting.
export interface DelayedSave {
  /** Starts the timer anew; the write runs when it fires. */
  schedule(): void;
  /** Writes now what is waiting; resolves once the last write begun has been answered. */
  flush(): Promise<void>;
}

/** `write` reports its own failures and never rejects. */
export function delayedSave(delayMs: number, write: () => Promise<void>): DelayedSave {
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The host answers the writes of one file in order, so the last one settles after the others.
  let lastWrite: Promise<void> = Promise.resolve();
  const fire = () => {
    timer = undefined;
    lastWrite = write();
  };
  return {
    schedule() {
      clearTimeout(timer);
      timer = setTimeout(fire, delayMs);
    },
    flush() {
      if (timer !== undefined) {
        clearTimeout(timer);
        fire();
      }
      return lastWrite;
    },
  };
}
