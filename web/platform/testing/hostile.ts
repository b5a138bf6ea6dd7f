/** What a hostile peer or a damaged store puts where a field belongs, for reader and view tests. */
export const MARKUP = '<img src=x onerror=alert(1)>';
export const MIB_TEXT = 'a'.repeat(1 << 20);

export const HOSTILE_VALUES: ReadonlyArray<{ name: string; value: unknown }> = [
  { name: 'an object', value: { text: 'x' } },
  { name: 'a list', value: ['x'] },
  { name: 'a number', value: 7 },
  { name: 'null', value: null },
  { name: 'a 1 MiB text', value: MIB_TEXT },
  { name: 'markup', value: MARKUP },
];
