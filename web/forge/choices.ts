// The choice grammar: which choice each card, seat, stack entry and button offers. Pure functions
// of the view, the seats and the display state; the components only render what they answer.
import { seatName, substituteNames } from './seatNames';
import type { ForgeCard, ForgeGameView, ForgeSeat, ForgeStackEntry, ForgeTableSeat } from './types';

export type OpenZone = { seatId: string; zone: 'graveyard' | 'exile' | 'command' };

export interface BoardContext {
  view: ForgeGameView;
  seats: readonly ForgeTableSeat[];
  localId: string;
  openZone?: OpenZone | null;
  /** The card chosen as combat source, already checked against the current prompt. */
  combatSource?: string | null;
}

/** What clicking a tile or a seat does; `choice` is posted, `select` and `deselect` change the combat source. */
export type BoardAction =
  | { kind: 'choice'; icon: 'target' | 'select' | 'attack' | 'block' | 'remove'; choice: string; label: string }
  | { kind: 'select'; icon: 'attack' | 'block'; cardId: string; label: string }
  | { kind: 'deselect'; icon: 'attack' | 'block'; cardId: string; label: string };

const PRIORITY_CHOICES = new Set(['pass', 'keep', 'mulligan', 'concede']);

/** A choice's label: its own entry in `labels`, else the choice text itself. */
export function choiceLabel(view: ForgeGameView, choice: string): string {
  const labels = view.labels;
  return labels && Object.hasOwn(labels, choice) && typeof labels[choice] === 'string' ? labels[choice] : choice;
}

const hasLabel = (view: ForgeGameView, choice: string) => !!view.labels && Object.hasOwn(view.labels, choice);

/** The view's seat must decide now and the engine is not resolving. */
export const isLocalDecision = (view: ForgeGameView, localId: string) =>
  view.status === 'playing' && localId !== '' && view.seat === localId && !view.pending;

export const isLocalPriority = (view: ForgeGameView, localId: string) =>
  isLocalDecision(view, localId) && view.type === 'priority';

const fields = (choice: string) => choice.split(':');

/** The card's land, cast and activate choices, in the order of `choices`. */
export function cardActions(view: ForgeGameView, cardId: string): string[] {
  return (view.choices ?? []).filter((choice) => {
    const [verb, id, ...rest] = fields(choice);
    if (id !== cardId) return false;
    if (verb === 'land') return true;
    return (verb === 'cast' || verb === 'activate') && rest.length > 0;
  });
}

/** The default label of a card action by its prefix. */
export const defaultActionLabel = (choice: string) =>
  choice.startsWith('land:') ? 'Play land' : choice.startsWith('activate:') ? 'Activate' : 'Cast';

/** A card action's label: its label, else the default of its kind. */
export const cardActionLabel = (view: ForgeGameView, choice: string) =>
  hasLabel(view, choice) ? choiceLabel(view, choice) : defaultActionLabel(choice);

// ---- combat ----------------------------------------------------------------------------------

export interface CombatChoice {
  choice: string;
  verb: 'attack' | 'unattack' | 'block' | 'unblock';
  source: string;
  destination?: { kind: 'p' | 'c'; id: string };
  valid: boolean;
}

const battlefieldCard = (view: ForgeGameView, id: string): ForgeCard | undefined => {
  for (const seat of view.players ?? []) {
    const card = seat.battlefield.find((c) => c.id === id);
    if (card) return card;
  }
  return undefined;
};
const seatByForgeId = (view: ForgeGameView, forgeId: string): ForgeSeat | undefined =>
  (view.players ?? []).find((s) => s.forgeId === forgeId);

const isCombatDecision = (ctx: BoardContext) =>
  isLocalDecision(ctx.view, ctx.localId) && (ctx.view.type === 'attackers' || ctx.view.type === 'blockers');

/** Every combat choice of the view, parsed, with whether its source and destination are on the board. */
export function parseCombatChoices(view: ForgeGameView): CombatChoice[] {
  const out: CombatChoice[] = [];
  for (const choice of view.choices ?? []) {
    const f = fields(choice);
    const verb = f[0];
    if (verb !== 'attack' && verb !== 'unattack' && verb !== 'block' && verb !== 'unblock') continue;
    const source = f[1] ?? '';
    let destination: CombatChoice['destination'];
    if (verb === 'attack')
      destination = { kind: f[2] === 'p' ? 'p' : f[2] === 'c' ? 'c' : (f[2] as 'p'), id: f[3] ?? '' };
    else if (verb !== 'unattack') destination = { kind: 'c', id: f[2] ?? '' };
    const destinationOk =
      destination === undefined ||
      (destination.kind === 'c' && battlefieldCard(view, destination.id) !== undefined) ||
      (destination.kind === 'p' && seatByForgeId(view, destination.id) !== undefined);
    out.push({
      choice,
      verb,
      source,
      destination,
      valid: battlefieldCard(view, source) !== undefined && destinationOk,
    });
  }
  return out;
}

function destinationName(ctx: BoardContext, destination: NonNullable<CombatChoice['destination']>): string {
  if (destination.kind === 'p') return seatName(ctx.seats, seatByForgeId(ctx.view, destination.id)?.id);
  return battlefieldCard(ctx.view, destination.id)?.name ?? destination.id;
}

const combatIcon = (verb: CombatChoice['verb']) =>
  verb === 'attack' ? 'attack' : verb === 'block' ? 'block' : 'remove';

/** The combat action a battlefield card offers, or undefined. */
export function combatCardAction(ctx: BoardContext, card: ForgeCard): BoardAction | undefined {
  if (!isCombatDecision(ctx)) return undefined;
  const parsed = parseCombatChoices(ctx.view);
  const attackers = ctx.view.type === 'attackers';
  const source = ctx.combatSource ?? null;
  if (source !== null) {
    if (card.id === source) {
      return {
        kind: 'deselect',
        icon: attackers ? 'attack' : 'block',
        cardId: card.id,
        label: `${attackers ? 'Choose a defender' : 'Choose an attacker'} for ${card.name}`,
      };
    }
    const sourceName = battlefieldCard(ctx.view, source)?.name ?? source;
    const match = parsed.find(
      (c) => c.valid && c.source === source && c.destination?.kind === 'c' && c.destination.id === card.id,
    );
    return match ? destinationAction(match, card.name, sourceName) : undefined;
  }
  const own = parsed.filter((c) => c.source === card.id);
  const valid = own.filter((c) => c.valid);
  if (own.length === 1 && valid.length === 1) {
    const only = valid[0];
    const verbText = {
      attack: 'Attack with',
      block: 'Block with',
      unattack: 'Remove attack with',
      unblock: 'Remove block with',
    }[only.verb];
    return { kind: 'choice', icon: combatIcon(only.verb), choice: only.choice, label: `${verbText} ${card.name}` };
  }
  if (own.length > 1 && valid.length > 0) {
    return {
      kind: 'select',
      icon: attackers ? 'attack' : 'block',
      cardId: card.id,
      label: `${attackers ? 'Choose a defender' : 'Choose an attacker'} for ${card.name}`,
    };
  }
  return undefined;
}

function destinationAction(match: CombatChoice, destination: string, source: string): BoardAction {
  const label =
    match.verb === 'attack'
      ? `Attack ${destination} with ${source}`
      : match.verb === 'block'
        ? `Block ${destination} with ${source}`
        : `Remove block on ${destination} with ${source}`;
  return { kind: 'choice', icon: combatIcon(match.verb), choice: match.choice, label };
}

/** The combat choice a seat offers as the destination of the selected source. */
function combatSeatAction(ctx: BoardContext, seat: ForgeSeat): BoardAction | undefined {
  if (!isCombatDecision(ctx) || !ctx.combatSource) return undefined;
  const source = ctx.combatSource;
  const match = parseCombatChoices(ctx.view).find(
    (c) => c.valid && c.source === source && c.destination?.kind === 'p' && c.destination.id === seat.forgeId,
  );
  if (!match) return undefined;
  return destinationAction(match, seatName(ctx.seats, seat.id), battlefieldCard(ctx.view, source)?.name ?? source);
}

// ---- cards, seats and stack entries ----------------------------------------------------------

const choose = (ctx: BoardContext, card: ForgeCard) => {
  const choice = `choose:${card.id}`;
  return ctx.view.type === 'effect' &&
    isLocalDecision(ctx.view, ctx.localId) &&
    (ctx.view.choices ?? []).includes(choice)
    ? ({ kind: 'choice', icon: 'select', choice, label: `Select ${card.name}` } as const)
    : undefined;
};
const targetCard = (ctx: BoardContext, card: ForgeCard) => {
  const choice = `target:c:${card.id}`;
  return ctx.view.type === 'target' &&
    isLocalDecision(ctx.view, ctx.localId) &&
    (ctx.view.choices ?? []).includes(choice)
    ? ({ kind: 'choice', icon: 'target', choice, label: `Target ${card.name}` } as const)
    : undefined;
};

export type TilePlace = 'battlefield' | 'zone' | 'hand';

/**
 * The action a tile runs on click instead of its card actions: on a battlefield combat, then
 * select, then target; in an open public zone select, then target; in the hand only select.
 */
export function tileAction(ctx: BoardContext, card: ForgeCard, place: TilePlace): BoardAction | undefined {
  if (place === 'battlefield') return combatCardAction(ctx, card) ?? choose(ctx, card) ?? targetCard(ctx, card);
  if (place === 'zone') return choose(ctx, card) ?? targetCard(ctx, card);
  return choose(ctx, card);
}

/** The action a seat's life offers: combat, then target, then select. */
export function seatAction(ctx: BoardContext, seat: ForgeSeat): BoardAction | undefined {
  const combat = combatSeatAction(ctx, seat);
  if (combat) return combat;
  if (!isLocalDecision(ctx.view, ctx.localId)) return undefined;
  const name = seatName(ctx.seats, seat.id);
  const choices = ctx.view.choices ?? [];
  if (ctx.view.type === 'target') {
    const target = choices.find(
      (c) => c.startsWith('target:p:') && hasLabel(ctx.view, c) && choiceLabel(ctx.view, c) === seat.id,
    );
    if (target) return { kind: 'choice', icon: 'target', choice: target, label: `Target ${name}` };
  }
  if (ctx.view.type === 'effect' && seat.forgeId !== '') {
    const select = `choose:p:${seat.forgeId}`;
    if (choices.includes(select)) return { kind: 'choice', icon: 'select', choice: select, label: `Select ${name}` };
  }
  return undefined;
}

/** The target choice a stack entry offers, with its button label. */
export function stackTarget(ctx: BoardContext, entry: ForgeStackEntry): { choice: string; label: string } | undefined {
  if (ctx.view.type !== 'target' || !isLocalDecision(ctx.view, ctx.localId)) return undefined;
  const choice = `target:s:${entry.id}`;
  if (!(ctx.view.choices ?? []).includes(choice)) return undefined;
  const label = entry.source ?? substituteNames(choiceLabel(ctx.view, choice), ctx.seats);
  return { choice, label: `Target ${label}` };
}

const openZoneCards = (ctx: BoardContext): ForgeCard[] => {
  if (!ctx.openZone) return [];
  const seat = (ctx.view.players ?? []).find((s) => s.id === ctx.openZone!.seatId);
  return seat ? seat[ctx.openZone.zone] : [];
};

/** Every choice that a card, seat or stack entry offers, plus the valid combat choices. */
export function boardChoices(ctx: BoardContext): Set<string> {
  const out = new Set<string>();
  const add = (action: BoardAction | { choice: string } | undefined) => {
    if (action && 'choice' in action) out.add(action.choice);
  };
  const plain = { ...ctx, combatSource: null };
  for (const seat of ctx.view.players ?? []) {
    add(seatAction(plain, seat));
    for (const card of seat.battlefield) {
      add(choose(ctx, card) ?? targetCard(ctx, card));
    }
  }
  for (const card of openZoneCards(ctx)) add(choose(ctx, card) ?? targetCard(ctx, card));
  for (const card of ctx.view.hand ?? []) add(choose(ctx, card));
  for (const entry of ctx.view.stack ?? []) add(stackTarget(ctx, entry));
  if (isCombatDecision(ctx)) for (const c of parseCombatChoices(ctx.view)) if (c.valid) out.add(c.choice);
  return out;
}

// ---- the decision panel ----------------------------------------------------------------------

export interface PanelButton {
  choice: string;
  label: string;
  primary: boolean;
}

export interface DecisionPanel {
  instruction: string;
  selection: string[];
  hint: string | null;
  amountMax: number | null;
  eligible: Array<{ choice: string; label: string; inspect: string }>;
  board: { title: string; choices: Array<{ choice: string; label: string }> } | null;
  buttons: PanelButton[];
}

/** The card name an eligible-card button inspects: for "choose:top:" and "choose:away:" the label after the first " · ". */
export function eligibleInspectName(choice: string, label: string): string {
  if (choice.startsWith('choose:top:') || choice.startsWith('choose:away:')) {
    const at = label.indexOf(' · ');
    return at >= 0 ? label.slice(at + 3) : label;
  }
  return label;
}

function boardLabel(ctx: BoardContext, choice: string): string {
  const combat = parseCombatChoices(ctx.view).find((c) => c.choice === choice);
  if (combat) {
    const source = battlefieldCard(ctx.view, combat.source)?.name ?? combat.source;
    if (combat.destination) return destinationAction(combat, destinationName(ctx, combat.destination), source).label;
    return `Remove attack with ${source}`;
  }
  return substituteNames(choiceLabel(ctx.view, choice), ctx.seats);
}

/** The decision panel of a local decision other than priority and the opening hand, or null. */
export function decisionPanel(ctx: BoardContext): DecisionPanel | null {
  const { view } = ctx;
  if (!isLocalDecision(view, ctx.localId) || view.type === 'priority' || view.type === 'openingHand') return null;
  const board = boardChoices(ctx);
  const choices = view.choices ?? [];
  const combat = view.type === 'attackers' || view.type === 'blockers';
  const attackers = view.type === 'attackers';

  let hint: string | null = null;
  if (board.size > 0) {
    if (combat && ctx.combatSource) {
      const name = battlefieldCard(view, ctx.combatSource)?.name ?? ctx.combatSource;
      hint = `Choose a marked ${attackers ? 'defender' : 'attacker'} for ${name}. Press Esc or select it again to go back.`;
    } else if (combat) {
      hint = `Select a marked ${attackers ? 'attacker' : 'blocker'}. If there is more than one option, choose who it ${attackers ? 'attacks' : 'blocks'} next.`;
    } else if (view.type === 'effect') hint = 'Select a marked card or player, or use the list.';
    else hint = 'Choose a marked target or use the list.';
  }

  const eligible =
    view.type === 'effect'
      ? choices
          .filter((c) => c.startsWith('choose:') && !c.startsWith('choose:p:') && !board.has(c))
          .map((choice) => {
            const label = substituteNames(choiceLabel(view, choice), ctx.seats);
            return { choice, label, inspect: eligibleInspectName(choice, label) };
          })
      : [];
  const eligibleSet = new Set(eligible.map((e) => e.choice));

  const listed = choices.filter((c) => board.has(c));
  const boardList =
    listed.length === 0
      ? null
      : {
          title: view.type === 'target' ? 'Target list' : view.type === 'effect' ? 'Selection list' : 'Combat choices',
          choices: listed.map((choice) => ({ choice, label: boardLabel(ctx, choice) })),
        };

  const buttons: PanelButton[] = [];
  for (const choice of choices) {
    if (board.has(choice) || eligibleSet.has(choice) || PRIORITY_CHOICES.has(choice)) continue;
    if (view.amountMax !== undefined && /^amount:/.test(choice)) continue;
    if (choice === 'cancel') buttons.push({ choice, label: 'Cancel cast', primary: false });
    else if (choice.startsWith('confirm'))
      buttons.push({ choice, label: substituteNames(choiceLabel(view, choice), ctx.seats), primary: true });
    else {
      const label = substituteNames(choiceLabel(view, choice), ctx.seats);
      buttons.push({ choice, label, primary: view.type === 'startChoice' && label === 'Play first' });
    }
  }
  return {
    instruction: substituteNames(view.instruction ?? '', ctx.seats),
    selection: (view.selection ?? []).map((line) => substituteNames(line, ctx.seats)),
    hint,
    amountMax: view.amountMax ?? null,
    eligible,
    board: boardList,
    buttons,
  };
}

/** Checks the amount field: the amount choice to post, or the error text. */
export function readAmount(text: string, max: number): { choice: string } | { error: string } {
  const value = text.trim();
  const n = Number(value);
  if (!/^\d+$/.test(value) || !Number.isInteger(n) || n < 1 || n > max)
    return { error: `Enter a whole number from 1 to ${max}.` };
  return { choice: `amount:${n}` };
}

/** Filters eligible cards by the trimmed filter text, ignoring case. */
export function filterEligible<T extends { inspect: string }>(items: T[], filter: string): T[] {
  const wanted = filter.trim().toLowerCase();
  return wanted === '' ? items : items.filter((item) => item.inspect.toLowerCase().includes(wanted));
}

/** The priority box's buttons, in order, each only when its choice is present. */
export function priorityButtons(view: ForgeGameView): Array<'keep' | 'mulligan' | 'pass' | 'concede'> {
  const choices = view.choices ?? [];
  if (!choices.includes('pass') && !choices.includes('keep') && !choices.includes('mulligan')) return [];
  return (['keep', 'mulligan', 'pass', 'concede'] as const).filter((c) => choices.includes(c));
}
