import path from 'node:path';
import { RuleTester } from 'eslint';
import tseslint from 'typescript-eslint';
import { describe, it } from 'vitest';
import layers from './layers.mjs';

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const root = path.resolve(import.meta.dirname, '..');
const at = (file: string) => path.join(root, file);
const tester = new RuleTester({ languageOptions: { parser: tseslint.parser } });

tester.run('layers', layers, {
  valid: [
    {
      name: 'a view imports the engine',
      filename: at('table/view/CardView.tsx'),
      code: "import { applyTableAction } from '../applyTableAction';",
    },
    {
      name: 'the sync imports the platform',
      filename: at('table/sync/tableSync.ts'),
      code: "import { memoryStorage } from '../../platform/storage';",
    },
    {
      name: 'a feature imports a shared widget',
      filename: at('forge/ForgeTable.tsx'),
      code: "import { FullscreenButton } from '../ui/FullscreenButton';",
    },
    {
      name: 'the shell imports a feature',
      filename: at('shell/AppRoot.tsx'),
      code: "export { ForgeMatchView } from '../forge';",
    },
    {
      name: 'a module imports its own folder',
      filename: at('cube/CubePage.tsx'),
      code: "import { CardTile } from './CardTile';",
    },
    { name: 'packages are not floors', filename: at('table/moveCard.ts'), code: "import { useState } from 'react';" },
    {
      name: 'the base stylesheet serves every floor',
      filename: at('table/view/harness/main.tsx'),
      code: "import '../../../styles.css';",
    },
  ],
  invalid: [
    {
      name: 'a feature imports the shell',
      filename: at('forge/ForgeTable.tsx'),
      code: "import { PlatformShell } from '../shell/PlatformShell';",
    },
    {
      name: 'the platform imports a feature',
      filename: at('platform/platform.ts'),
      code: "import type { CubeList } from '../cube/CubePage';",
    },
    {
      name: 'the engine imports the sync',
      filename: at('table/applyTableAction.ts'),
      code: "import { createTableSync } from './sync';",
    },
    { name: 'the engine imports a view', filename: at('table/moveCard.ts'), code: "export * from './view/CardView';" },
    {
      name: 'the engine imports the platform',
      filename: at('draft/draftEngine.ts'),
      code: "const store = import('../platform/storage');",
    },
    {
      name: 'one feature imports another',
      filename: at('cube/CubeDuel.tsx'),
      code: "import { ForgeMatchView } from '../forge';",
    },
  ].map((test) => ({ ...test, errors: [{ messageId: 'upward' as const }] })),
});
