import path from 'node:path';
import { defineConfig } from 'vitest/config';

// End-to-end tests in tests/e2e, in two projects:
// - chromium: Debian's Chromium against the real embedded table served by the asset server;
// - window: the real window of the test build, driven through WebKitWebDriver under Xvfb.
// `--project chromium` or `--project window` runs one of them.
const modules = (name: string) => path.resolve(import.meta.dirname, 'node_modules', name);

export default defineConfig({
  root: path.resolve(import.meta.dirname, '..'),
  resolve: {
    alias: {
      'playwright-core': modules('playwright-core'),
      'selenium-webdriver': modules('selenium-webdriver'),
    },
  },
  test: {
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    projects: [
      {
        extends: true,
        test: {
          name: 'chromium',
          include: ['tests/e2e/**/*.e2e.test.ts'],
          exclude: ['tests/e2e/**/*.window.e2e.test.ts'],
        },
      },
      {
        extends: true,
        test: { name: 'window', include: ['tests/e2e/**/*.window.e2e.test.ts'] },
      },
    ],
  },
});
