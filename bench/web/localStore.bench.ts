// The local store's operations in Node over in-memory storage, beside their floors; the same
// operations in the real window run from storeInWindow.mjs. See storeOperations.ts.
// Run: cd web && npx vitest bench --run --config vitest.bench.config.ts localStore
import { bench, describe } from 'vitest';
import { memoryStorage } from '../../web/platform/storage';
import { runStoreBench } from './storeOperations';

const lines: string[] = [];
await runStoreBench(memoryStorage(), 'Node, in-memory storage', (line) => lines.push(line));
console.log(lines.join('\n'));

describe('store', () => {
  // vitest wants one benchmark in a file; the figures above are the ones to read.
  bench('listPublicLobbies, 50 KB document', () => void 0, { iterations: 1 });
});
