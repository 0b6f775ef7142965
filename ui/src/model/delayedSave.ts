// One delayed write of a settings file: every change restarts its timer.
export interface DelayedSave {
  /** Starts the timer anew; the write runs when it fires. */
  schedule(): void;
}

/** `write` reports its own failures and never rejects. */
export function delayedSave(delayMs: number, write: () => Promise<void>): DelayedSave {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const fire = () => {
    timer = undefined;
    void write();
  };
  return {
    schedule() {
      clearTimeout(timer);
      timer = setTimeout(fire, delayMs);
    },
  };
}
