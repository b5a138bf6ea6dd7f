import path from 'node:path';
import { defineConfig } from 'vitest/config';

// Web benchmarks live in bench/web; they print their figures beside a floor measured in the same run.
export default defineConfig({
  root: path.resolve(import.meta.dirname, '..'),
  test: {
    include: [],
    benchmark: { include: ['bench/web/**/*.bench.ts'] },
  },
});
