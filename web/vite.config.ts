import { defineConfig } from 'vitest/config';

// One script module and one style sheet with content-hashed names, no source maps: the native
// build embeds exactly what lands in ../dist.
export default defineConfig({
  root: import.meta.dirname,
  base: '/',
  publicDir: 'public',
  oxc: { jsx: { runtime: 'automatic' } },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    sourcemap: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    rolldownOptions: {
      // The icon library marks its modules for server components; a single client bundle ignores that.
      onwarn(warning, warn) {
        if (warning.code !== 'MODULE_LEVEL_DIRECTIVE') warn(warning);
      },
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'e2e/**'],
    environment: 'node',
    // Limits for a test that hangs, not for speed: a loaded two-core machine runs the property
    // tests and the jsdom renders several times slower than an idle one.
    testTimeout: 30_000,
    setupFiles: ['./testSetup.ts'],
  },
});
