const SEPARATOR = ' · ';

/**
 * A card controlled by someone other than its owner carries "Carta di <owner>" in front of its
 * note; the prefix is stripped first so it never appears twice and vanishes when control returns.
 */
export function controlAnnotation(annotation: string, ownerName: string, controlled: boolean): string {
  const prefix = `Carta di ${ownerName}`;
  let note = annotation;
  if (note === prefix) note = '';
  else if (note.startsWith(prefix + SEPARATOR)) note = note.slice(prefix.length + SEPARATOR.length);
  if (!controlled) return note;
  return note === '' ? prefix : prefix + SEPARATOR + note;
}
