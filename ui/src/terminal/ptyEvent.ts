/** One message on a pane's output channel: a chunk of shell output, or the end of the shell. */
export type PtyEvent = { type: "data"; bytes: number[] } | { type: "exit"; code: number | null };
