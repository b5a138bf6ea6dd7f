// The floors of the web application, from the bottom. A module imports from its own folder or from
// a folder on a lower floor; folders on one floor do not import each other.
import path from 'node:path';

export const floors = [
  ['shared'],
  ['table', 'draft'],
  ['platform'],
  ['table/sync'],
  ['catalog'],
  ['ui'],
  ['table/view'],
  ['forge', 'cube'],
  ['shell'],
  ['.'],
];

const folders = floors.flat().sort((a, b) => b.length - a.length);

/** The folder a file of the web application belongs to, or undefined outside the known floors. */
export function folderOf(relativePath) {
  const posix = relativePath.split(path.sep).join('/');
  if (posix.startsWith('../') || posix.startsWith('node_modules/')) return undefined;
  const found = folders.find((folder) => folder !== '.' && (posix === folder || posix.startsWith(`${folder}/`)));
  if (found) return found;
  return posix.includes('/') ? undefined : '.';
}

const floorOf = (folder) => floors.findIndex((floor) => floor.includes(folder));

/** Why an import from `fromFolder` into `toFolder` runs against the floors, or undefined when it does not. */
export function layerViolation(fromFolder, toFolder) {
  if (fromFolder === undefined || toFolder === undefined || fromFolder === toFolder) return undefined;
  const from = floorOf(fromFolder);
  const to = floorOf(toFolder);
  if (to < from) return undefined;
  return to === from ? 'a folder on the same floor' : 'a folder on a higher floor';
}

export default {
  meta: {
    type: 'problem',
    docs: { description: 'Imports point down the floors of the web application' },
    schema: [{ type: 'object', properties: { root: { type: 'string' } }, additionalProperties: false }],
    messages: {
      upward: "'{{from}}' may not import '{{specifier}}' from '{{to}}': {{why}}.",
    },
  },
  create(context) {
    const root = context.options[0]?.root ?? context.cwd;
    const file = context.filename;
    const fromFolder = folderOf(path.relative(root, file));
    if (fromFolder === undefined) return {};

    function check(node, source) {
      if (!source || typeof source.value !== 'string' || !source.value.startsWith('.')) return;
      // Stylesheets are assets, not modules: the page's base sheet serves every floor.
      if (/\.(css|svg|png|webp)$/.test(source.value)) return;
      const target = path.resolve(path.dirname(file), source.value);
      const toFolder = folderOf(path.relative(root, target));
      const why = layerViolation(fromFolder, toFolder);
      if (why) {
        context.report({
          node: source,
          messageId: 'upward',
          data: { from: fromFolder, to: toFolder, specifier: source.value, why },
        });
      }
    }

    return {
      ImportDeclaration: (node) => check(node, node.source),
      ExportNamedDeclaration: (node) => check(node, node.source),
      ExportAllDeclaration: (node) => check(node, node.source),
      ImportExpression: (node) => check(node, node.source),
    };
  },
};
