import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// One page, one script, one stylesheet: the host embeds exactly these three files.
export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    cssCodeSplit: false,
    modulePreload: false,
    // Fonts of our own are small and must travel inside the stylesheet.
    assetsInlineLimit: 1_000_000,
    chunkSizeWarningLimit: 4096,
    // The stylesheet is named like the script (index-<hash>.css), as the host's embedding expects.
    rolldownOptions: { output: { assetFileNames: "assets/index-[hash][extname]" } },
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // The model is handed the fake host, as the page's wiring hands it the real one.
    setupFiles: ["src/test/setup.ts"],
    // The rules each terminal's own tree holds are text in the script; tests read them too.
    css: { include: [/xterm\.css/, /emulator\.css/] },
    // A first render pulls in xterm.js and React; on a busy machine that alone can pass 5 s.
    testTimeout: 30_000,
  },
});
