// Vite's asset queries, for the tests that read the stylesheet's own files.
declare module "*?inline" {
  const dataUrl: string;
  export default dataUrl;
}

declare module "*?raw" {
  const text: string;
  export default text;
}
