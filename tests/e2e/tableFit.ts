// What the table's own board must show whole at any window size, and where an arrow must be drawn,
// checked by functions that run in the page: the same ones in Chromium and in the real window
// (they are sent as source text, so each uses only its argument and the page's globals).

/**
 * Every card and pile of the own board that cannot be seen whole, as sentences (none when all is
 * well): a card of the own battlefield reaching past the battlefield's border; a hand card in view
 * with less than a strip of 40 % of it showing, or the last one not whole while the row does not
 * scroll; the own commander past its zone column or board; a pile's face or a top card's name cut.
 * (Whether a scrolling row draws its scroll bar is seen on the screenshots: an overlay bar takes no
 * room, so the page cannot tell.)
 */
export function ownBoardProblems(): string[] {
  const problems: string[] = [];
  const board = document.querySelector('.commander-board--own');
  if (!board) return ['no own board'];
  const box = (element: Element) => element.getBoundingClientRect();
  const inside = (inner: DOMRect, outer: { left: number; top: number; right: number; bottom: number }) =>
    inner.left >= outer.left - 0.5 &&
    inner.top >= outer.top - 0.5 &&
    inner.right <= outer.right + 0.5 &&
    inner.bottom <= outer.bottom + 0.5;
  const name = (element: Element) =>
    `${element.querySelector('.visually-hidden')?.textContent ?? element.textContent} (${element.getAttribute('data-card-id')})`;
  const boardBox = box(board);

  const field = board.querySelector('.commander-battlefield--own')!;
  const f = box(field);
  const fieldInner = {
    left: f.left + field.clientLeft,
    top: f.top + field.clientTop,
    right: f.left + field.clientLeft + field.clientWidth,
    bottom: f.top + field.clientTop + field.clientHeight,
  };
  for (const card of field.querySelectorAll('.commander-card-shell'))
    if (!inside(box(card), fieldInner)) problems.push(`${name(card)} reaches past the battlefield`);

  const row = board.querySelector<HTMLElement>('.hand-row__cards')!;
  const rowBox = box(row);
  const scrolls = row.scrollWidth > row.clientWidth + 1;
  const hand = [...row.querySelectorAll('.commander-card-shell')];
  hand.forEach((card, i) => {
    const r = box(card);
    // A card in view (a scrolling row cuts the ones at its ends) shows at least a strip before the next.
    const next = i + 1 < hand.length ? box(hand[i + 1]).left : Infinity;
    const inView = r.left >= rowBox.left - 0.5 && r.left + r.width * 0.4 <= rowBox.right;
    if (inView && next - r.left < r.width * 0.4) problems.push(`${name(card)} is hidden under the next card`);
    if (r.top < rowBox.top - 0.5 || r.bottom > rowBox.bottom + 0.5) problems.push(`${name(card)} is cut in height`);
    if (!scrolls && i === hand.length - 1 && r.right > rowBox.right + 0.5) problems.push(`${name(card)} is cut`);
  });

  const column = board.querySelector('.zone-column')!;
  const columnBox = box(column);
  const commander = column.querySelector('.command-zone .commander-card-shell');
  if (commander && !(inside(box(commander), columnBox) && inside(box(commander), boardBox)))
    problems.push(`the commander ${name(commander)} is cut`);
  for (const face of column.querySelectorAll('.zone-pile__face'))
    if (!inside(box(face), columnBox)) problems.push(`the pile ${face.parentElement?.textContent} is cut`);
  for (const top of column.querySelectorAll<HTMLElement>('.zone-pile__name')) {
    const faceBox = box(top.parentElement!);
    if (!inside(box(top), faceBox) || top.scrollWidth > top.clientWidth + 1)
      problems.push(`the name ${top.textContent} is clipped`);
  }
  return problems;
}

/**
 * How far (in px) the drawn arrow lies from where its ends are now: the curve leaves 18 px at its
 * start and 26 px at its end, along the line between the ends' centres. Infinity when the arrow or
 * an end is not drawn.
 */
export function arrowTear(arg: { from: string; to: string }): number {
  const line = document.querySelector('.table-arrow__line');
  const from = document.querySelector(arg.from);
  const to = document.querySelector(arg.to);
  if (!line || !from || !to) return Infinity;
  const centre = (element: Element) => {
    const r = element.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  };
  const a = centre(from);
  const b = centre(to);
  const length = Math.max(1, Math.hypot(b.x - a.x, b.y - a.y));
  const ux = (b.x - a.x) / length;
  const uy = (b.y - a.y) / length;
  const numbers = (line.getAttribute('d') ?? '').match(/-?[\d.]+/g)!.map(Number);
  const [sx, sy, , , ex, ey] = numbers;
  return Math.max(
    Math.hypot(sx - (a.x + ux * 18), sy - (a.y + uy * 18)),
    Math.hypot(ex - (b.x - ux * 26), ey - (b.y - uy * 26)),
  );
}

/**
 * A point of the own battlefield from which an arrow to the player panel `to` runs across a button
 * of the own player panel that always changes what the panel shows (life, adding poison or
 * commander damage) (with a margin of 3 px inside it), or null. The arrow's curve is the
 * table's: from 18 px after the start to 26 px before the end, bent left of its direction by a
 * tenth of its length, at most 55 px.
 */
export function spotForArrowAcrossPanel(arg: { to: string }): { x: number; y: number } | null {
  const field = document.querySelector('.commander-battlefield--own')!.getBoundingClientRect();
  const target = document.querySelector(arg.to)!.getBoundingClientRect();
  const to = { x: target.left + target.width / 2, y: target.top + target.height / 2 };
  const panelButtons =
    '.commander-board--own .player-hud :is([aria-label="Lose one life"], [aria-label="Gain one life"], [aria-label^="Add "]):not(.mana-pool__step)';
  const buttons = [...document.querySelectorAll(panelButtons)].map((button) => {
    const r = button.getBoundingClientRect();
    return { left: r.left + 3, top: r.top + 3, right: r.right - 3, bottom: r.bottom - 3 };
  });
  for (const fy of [0.3, 0.5, 0.7])
    for (let fx = 0.1; fx <= 0.9; fx += 0.01) {
      const from = { x: field.left + field.width * fx, y: field.top + field.height * fy };
      const length = Math.max(1, Math.hypot(to.x - from.x, to.y - from.y));
      const ux = (to.x - from.x) / length;
      const uy = (to.y - from.y) / length;
      const a = { x: from.x + ux * 18, y: from.y + uy * 18 };
      const b = { x: to.x - ux * 26, y: to.y - uy * 26 };
      const bend = Math.min(55, length * 0.1);
      const c = { x: (a.x + b.x) / 2 - uy * bend, y: (a.y + b.y) / 2 + ux * bend };
      for (let t = 0; t <= 1; t += 0.002) {
        const x = (1 - t) * (1 - t) * a.x + 2 * (1 - t) * t * c.x + t * t * b.x;
        const y = (1 - t) * (1 - t) * a.y + 2 * (1 - t) * t * c.y + t * t * b.y;
        if (buttons.some((r) => x > r.left && x < r.right && y > r.top && y < r.bottom)) return from;
      }
    }
  return null;
}

/**
 * A point on the drawn arrow over one of those buttons of the own player panel (3 px inside it), with the button's name and whether the browser finds the button there
 * rather than the arrow; null when the arrow crosses none.
 */
export function buttonUnderArrow(): { x: number; y: number; button: string; reached: boolean } | null {
  const line = document.querySelector<SVGPathElement>('.table-arrow__line');
  if (!line) return null;
  const buttons = [
    ...document.querySelectorAll(
      '.commander-board--own .player-hud :is([aria-label="Lose one life"], [aria-label="Gain one life"], [aria-label^="Add "]):not(.mana-pool__step)',
    ),
  ];
  const total = line.getTotalLength();
  for (let at = 0; at <= total; at += 1) {
    const p = line.getPointAtLength(at);
    const button = buttons.find((b) => {
      const r = b.getBoundingClientRect();
      return p.x > r.left + 3 && p.x < r.right - 3 && p.y > r.top + 3 && p.y < r.bottom - 3;
    });
    if (button)
      return {
        x: p.x,
        y: p.y,
        button: button.getAttribute('aria-label') ?? button.textContent ?? '',
        reached: document.elementFromPoint(p.x, p.y)?.closest('button') === button,
      };
  }
  return null;
}

/**
 * Grows the player panels by 16 px (or takes that back), as a scroll bar or a late font moves the
 * boards while the window keeps its size. Runs in the page.
 */
export function growPanels(on: boolean): void {
  document.getElementById('grow-panels')?.remove();
  if (on)
    document.head.insertAdjacentHTML(
      'beforeend',
      '<style id="grow-panels">.player-hud { padding-top: 19px !important; }</style>',
    );
}

/**
 * What the player must always reach of the own side, as sentences for each part that the window or
 * a clipping box around it cuts (none when all is well): the hand row and its cards, the own
 * commander, and the chat's field and send button. Runs in the page.
 */
export function ownSideCut(): string[] {
  const parts: [string, string][] = [
    ['the hand row', '.commander-board--own .hand-row'],
    ['a hand card', '.commander-board--own .hand-row .commander-card-shell'],
    ['the own commander', '.commander-board--own .command-zone .commander-card-shell'],
    ['the chat field', 'input[placeholder="Message the table"]'],
    ['the send button', 'button[aria-label="Send game message"]'],
  ];
  const problems: string[] = [];
  const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const within = (r: DOMRect, o: { left: number; top: number; right: number; bottom: number }) =>
    r.top >= o.top - 0.5 && r.bottom <= o.bottom + 0.5 && r.left >= o.left - 0.5 && r.right <= o.right + 0.5;
  for (const [name, selector] of parts) {
    const found = [...document.querySelectorAll(selector)];
    if (found.length === 0 && name !== 'the own commander') problems.push(`${name} is missing`);
    for (const element of found) {
      const r = element.getBoundingClientRect();
      const where = `${Math.round(r.top)}..${Math.round(r.bottom)} of ${innerHeight}`;
      if (!within(r, view)) {
        problems.push(`${name} reaches out of the window (${where})`);
        continue;
      }
      // A box that clips its content vertically cuts the part, unless the part scrolls sideways
      // within it (the hand row does).
      for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
        if (getComputedStyle(box).overflowY === 'visible') continue;
        const b = box.getBoundingClientRect();
        const inner = {
          left: -Infinity,
          right: Infinity,
          top: b.top + box.clientTop,
          bottom: b.top + box.clientTop + box.clientHeight,
        };
        if (!within(r, inner)) {
          problems.push(`${name} is cut by ${box.className || box.tagName} (${where})`);
          break;
        }
      }
    }
  }
  return problems;
}

/**
 * The own commander drawn smaller than an opponent's, with less room for its name, or with less of
 * its placeholder word in view, as sentences (none when all is well, or with no commander in a command zone).
 */
export function ownCommanderProblems(): string[] {
  const commanders = [...document.querySelectorAll('.commander-board')].flatMap((board) => {
    const card = board.querySelector('.command-zone .commander-card-shell');
    if (!card) return [];
    // How much of a text its box shows: 1 when whole.
    const shown = (selector: string) => {
      const text = card.querySelector<HTMLElement>(selector);
      return text ? Math.min(1, text.clientWidth / Math.max(1, text.scrollWidth)) : 1;
    };
    return [
      {
        own: board.classList.contains('commander-board--own'),
        board: board.getAttribute('aria-label'),
        width: card.getBoundingClientRect().width,
        // Names differ in length: what compares is the room each face gives its name.
        name: card.querySelector('.card-placeholder__name')?.clientWidth ?? 0,
        word: shown('.card-placeholder__circle'),
      },
    ];
  });
  const own = commanders.find((c) => c.own);
  if (!own) return [];
  const problems: string[] = [];
  for (const other of commanders.filter((c) => !c.own)) {
    if (own.width < other.width - 0.5) problems.push(`the own commander is narrower than ${other.board}'s`);
    if (own.name < other.name) problems.push(`the own commander's name has less room than ${other.board}'s`);
    if (own.word < other.word - 0.01) problems.push(`the own commander's word is cut more than ${other.board}'s`);
  }
  return problems;
}
