// The text form of both settings files: pretty-printed JSON, two spaces, no final line break.
// Members whose value is undefined are left out, as the files require.
export function toFileText(document: unknown): string {
  return JSON.stringify(document, null, 2);
}
