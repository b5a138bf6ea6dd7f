/**
 * Draws the page's `title` texts as tooltips of its own. The engine's tooltip is drawn by the
 * window and stays where it was when its element moves or goes away without the pointer moving
 * (fullscreen, a screen replaced under the pointer); this one goes with its element.
 *
 * While the pointer rests on an element, its `title` is held aside (an empty title stands in, so
 * the engine shows nothing, not even an outer element's title) and given back when the pointer
 * leaves, unless the screen changed or removed the title meanwhile: the screen's word is the newer
 * one. An element named only by its title is named by `aria-label` meanwhile. A press, a key, a scroll, a resize or a change of fullscreen takes the
 * tooltip away until the pointer comes back, as the engine's own does.
 */

/** How long the pointer rests on an element before its tooltip shows. */
export const TOOLTIP_DELAY_MS = 500;
/** Space between the element and its tooltip, and between the tooltip and the window's edge. */
const GAP = 6;

interface Held {
  anchor: Element;
  /** The title the element had or was given while held; null once the screen removed it. */
  text: string | null;
  /** The element's name was its title: an `aria-label` stands in for it while held. */
  labelled: boolean;
  /** Where the element was when its tooltip showed; null until then. */
  rect: DOMRect | null;
  timer: ReturnType<typeof setTimeout> | undefined;
  frame: number | undefined;
  observer: MutationObserver;
}

// A form field's `<label>` names it before its title does, so a hint title must not take its place.
const labelledByLabel = (anchor: Element) => {
  const labels = (anchor as Partial<HTMLInputElement>).labels;
  return labels !== undefined && labels !== null && labels.length > 0;
};

const namedOtherwise = (anchor: Element) =>
  anchor.hasAttribute('aria-label') ||
  anchor.hasAttribute('aria-labelledby') ||
  labelledByLabel(anchor) ||
  (anchor.textContent ?? '').trim() !== '' ||
  anchor.querySelector('img[alt]:not([alt=""])') !== null;

const sameRect = (a: DOMRect, b: DOMRect) =>
  a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height;

/** Starts the tooltips on the document; the answer stops them and gives every title back. */
export function installTitleTooltips(doc: Document = document, delayMs = TOOLTIP_DELAY_MS): () => void {
  const view = doc.defaultView;
  if (!view) return () => undefined;
  let held: Held | null = null;
  let tip: HTMLElement | null = null;

  const tooltip = () => {
    if (!tip) {
      tip = doc.createElement('div');
      tip.className = 'qm-tooltip';
      tip.setAttribute('role', 'tooltip');
    }
    return tip;
  };

  const place = (anchor: Element, element: HTMLElement) => {
    const box = anchor.getBoundingClientRect();
    // Measured at the window's left edge, where its width is not narrowed by the edge it may sit at.
    element.style.left = '0px';
    element.style.top = '0px';
    const width = element.offsetWidth;
    const height = element.offsetHeight;
    const left = Math.min(Math.max(GAP, box.left + box.width / 2 - width / 2), view.innerWidth - width - GAP);
    const below = box.bottom + GAP;
    const top = below + height + GAP <= view.innerHeight ? below : Math.max(GAP, box.top - GAP - height);
    element.style.left = `${Math.max(GAP, left)}px`;
    element.style.top = `${top}px`;
  };

  // The tooltip goes and its element stays held: the engine's own must not show while the pointer rests.
  const dismiss = () => {
    if (!held) return;
    clearTimeout(held.timer);
    held.timer = undefined;
    if (held.frame !== undefined) view.cancelAnimationFrame(held.frame);
    held.frame = undefined;
    held.rect = null;
    tip?.remove();
  };

  // Takes in what the screen did to the held title: a new text is held in turn, a removal stays.
  const follow = (current: Held) => {
    const { anchor } = current;
    const title = anchor.getAttribute('title');
    current.text = title;
    if (title === null) {
      if (current.labelled) anchor.removeAttribute('aria-label');
      dismiss();
      return;
    }
    if (title !== '') {
      anchor.setAttribute('title', '');
      // That change is this module's own, not the screen's.
      current.observer.takeRecords();
    }
    if (current.labelled) anchor.setAttribute('aria-label', title);
    if (!tip?.isConnected) return;
    if (title.trim() === '') tip.remove();
    else {
      tip.textContent = title;
      place(anchor, tip);
    }
  };

  const release = () => {
    const current = held;
    if (!current) return;
    // A change the observer has not reported yet (made in this same task) counts as well.
    if (current.observer.takeRecords().length > 0) follow(current);
    dismiss();
    held = null;
    current.observer.disconnect();
    if (current.text === null) return;
    if (current.anchor.getAttribute('title') === '') current.anchor.setAttribute('title', current.text);
    if (current.labelled) current.anchor.removeAttribute('aria-label');
  };

  // Every frame while shown: the tooltip goes once its element has left the page or moved.
  const watch = () => {
    const current = held;
    if (!current?.rect) return;
    if (!current.anchor.isConnected) return release();
    if (!sameRect(current.rect, current.anchor.getBoundingClientRect())) return dismiss();
    current.frame = view.requestAnimationFrame(watch);
  };

  const show = () => {
    const current = held;
    if (!current) return;
    current.timer = undefined;
    if (!current.anchor.isConnected) return release();
    if (current.text === null || current.text.trim() === '') return;
    const element = tooltip();
    element.textContent = current.text;
    doc.body.append(element);
    place(current.anchor, element);
    current.rect = current.anchor.getBoundingClientRect();
    current.frame = view.requestAnimationFrame(watch);
  };

  const take = (anchor: Element) => {
    const text = anchor.getAttribute('title') ?? '';
    const labelled = !namedOtherwise(anchor);
    // Emptied rather than removed: a screen that drops its title removes the attribute, and only a
    // present attribute's removal is seen.
    anchor.setAttribute('title', '');
    if (labelled) anchor.setAttribute('aria-label', text);
    // A re-render that sets or removes the title while held.
    const observer = new MutationObserver(() => {
      if (held?.anchor === anchor) follow(held);
    });
    observer.observe(anchor, { attributes: true, attributeFilter: ['title'] });
    held = { anchor, text, labelled, rect: null, timer: setTimeout(show, delayMs), frame: undefined, observer };
  };

  const onOver = (event: PointerEvent) => {
    if (event.pointerType === 'touch') return;
    const target = event.target instanceof Element ? event.target : null;
    // The nearest titled element is the one whose title shows: the held one keeps an empty title,
    // so within it this finds it again unless a titled element inside it is nearer.
    const anchor = target?.closest('[title]') ?? null;
    if (held && anchor === held.anchor) return;
    // Also without a pointerout: the engine sends none when the node under the pointer was replaced.
    release();
    if (anchor) take(anchor);
  };
  const onOut = (event: PointerEvent) => {
    if (!held) return;
    const next = event.relatedTarget instanceof Node ? event.relatedTarget : null;
    if (next && held.anchor.contains(next)) return;
    release();
  };

  const hiders: Array<[EventTarget, string]> = [
    [doc, 'pointerdown'],
    [doc, 'keydown'],
    [doc, 'wheel'],
    [doc, 'fullscreenchange'],
    [view, 'scroll'],
    [view, 'resize'],
    [view, 'blur'],
  ];
  doc.addEventListener('pointerover', onOver, true);
  doc.addEventListener('pointerout', onOut, true);
  for (const [target, type] of hiders) target.addEventListener(type, dismiss, true);
  return () => {
    release();
    doc.removeEventListener('pointerover', onOver, true);
    doc.removeEventListener('pointerout', onOut, true);
    for (const [target, type] of hiders) target.removeEventListener(type, dismiss, true);
  };
}
