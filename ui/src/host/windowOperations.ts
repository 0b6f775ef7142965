// The window shell's own operations as the page calls them: each name with what it takes and what it
// answers. The host's table of window operations names the same ones (a test compares the two), and
// the shell refuses one that its grant does not list.

/** What an operation takes and answers; only the type checker reads it. */
interface Signature<Args, Answer> {
  readonly call?: (args: Args) => Answer;
}

type NoArgs = Record<string, never>;

const takes = <Args, Answer = void>(): Signature<Args, Answer> => ({});

export const WINDOW_OPERATIONS = {
  "window.is_maximized": takes<NoArgs, boolean>(),
  "window.minimize": takes<NoArgs>(),
  "window.maximize": takes<NoArgs>(),
  "window.unmaximize": takes<NoArgs>(),
  "window.toggle_maximize": takes<NoArgs>(),
  "window.close": takes<NoArgs>(),
  "window.start_dragging": takes<NoArgs>(),
  // A double press on a drag region: maximise or restore.
  "window.drag_region_maximize": takes<NoArgs>(),
  "event.listen": takes<{ event: string }>(),
  "event.unlisten": takes<{ event: string }>(),
  /** The empty text when the clipboard holds none. */
  "clipboard.read_text": takes<NoArgs, string>(),
};

export type WindowOperation = keyof typeof WINDOW_OPERATIONS;

type SignatureOf<Name extends WindowOperation> = NonNullable<
  (typeof WINDOW_OPERATIONS)[Name]["call"]
>;
export type ArgsOf<Name extends WindowOperation> = Parameters<SignatureOf<Name>>[0];
export type AnswerOf<Name extends WindowOperation> = ReturnType<SignatureOf<Name>>;
