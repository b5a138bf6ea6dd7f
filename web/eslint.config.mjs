import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import layers from './eslint/layers.mjs';

const webRoot = import.meta.dirname;

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  {
    files: ['**/*.{ts,tsx,mjs}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks, quillmere: { rules: { layers } } },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      // `useLoadEffect(load, deps)` takes its dependencies as an effect does.
      'react-hooks/exhaustive-deps': ['error', { additionalHooks: '^useLoadEffect$' }],
      // A leading underscore marks what a signature or a destructuring names only to leave out.
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', ignoreRestSiblings: true },
      ],
      'quillmere/layers': ['error', { root: webRoot }],
    },
  },
);
