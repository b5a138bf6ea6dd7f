import path from 'node:path';
import { defineConfig } from 'vitest/config';

// Web benchmarks live in bench/web; they print their figures beside a floor measured in the same run.
export default defineConfig({
  root: path.resolve(import.meta.dirname, '..'),
  resolve: {
    alias: { 'playwright-core': path.resolve(import.meta.dirname, 'node_modules/playwright-core') },
  },
  test: {
    include: [],
    benchmark: { include: ['bench/web/**/*.bench.ts'] },
  },
});
