import path from 'node:path';
import { defineConfig } from 'vite';

// A test-only build of the table harness for the browser tests and the table benchmark. It goes to
// build/table-harness, never into dist/, so the application bundle does not carry it. React's
// profiling build lets the harness count the table's commits.
export default defineConfig({
  root: import.meta.dirname,
  base: '/',
  publicDir: 'public',
  oxc: { jsx: { runtime: 'automatic' } },
  resolve: {
    alias: [{ find: /^react-dom\/client$/, replacement: 'react-dom/profiling' }],
  },
  build: {
    outDir: path.resolve(import.meta.dirname, '../build/table-harness'),
    emptyOutDir: true,
    sourcemap: false,
    rolldownOptions: { input: path.resolve(import.meta.dirname, 'table-harness.html') },
  },
});
