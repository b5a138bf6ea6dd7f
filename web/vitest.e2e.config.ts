import path from 'node:path';
import { defineConfig } from 'vitest/config';

// Browser tests in tests/e2e: they drive Debian's Chromium against the real embedded table.
export default defineConfig({
  root: path.resolve(import.meta.dirname, '..'),
  resolve: {
    alias: { 'playwright-core': path.resolve(import.meta.dirname, 'node_modules/playwright-core') },
  },
  test: {
    include: ['tests/e2e/**/*.e2e.test.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
