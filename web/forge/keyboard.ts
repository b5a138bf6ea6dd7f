// Which key presses the match client takes for itself.

// Focus inside these takes Space for itself.
const OWN_SPACE = 'input, textarea, select, button, a, summary, [contenteditable=""], [contenteditable="true"]';

type KeyEventLike = Pick<
  KeyboardEvent,
  'key' | 'repeat' | 'defaultPrevented' | 'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey'
> & {
  target: EventTarget | null;
};

/** Space passes priority only unrepeated, without modifiers, unhandled, and outside fields, buttons, links and summaries. */
export function isPassKey(event: KeyEventLike): boolean {
  if (event.key !== ' ' || event.repeat || event.defaultPrevented) return false;
  if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return false;
  const target = event.target as HTMLElement | null;
  if (target && typeof target.closest === 'function' && target.closest(OWN_SPACE)) return false;
  return !(target as HTMLElement | null)?.isContentEditable;
}
