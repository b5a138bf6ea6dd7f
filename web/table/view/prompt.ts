import type { TableAction } from '../actions';
import type { TableCard, TableState } from '../types';
import { zoneCards } from '../zones';

// The table's one dialog and its uses. A use is a pure description: its fields and what the
// entered values turn into. The dialog component only shows it and checks the values.

export interface PromptField {
  key: string;
  label: string;
  value?: string;
  type?: 'number' | 'text';
  min?: number;
  max?: number;
  options?: { value: string; label: string }[];
  multiline?: boolean;
  /** True unless set to false. */
  required?: boolean;
}

/** What a confirmed dialog asks for: actions to send, or the zone viewer on the library's top cards. */
export type PromptOutcome = { kind: 'actions'; actions: TableAction[] } | { kind: 'view-top'; count: number };

export interface GameDialog {
  title: string;
  description?: string;
  fields: PromptField[];
  submit(values: Record<string, string>): PromptOutcome;
}

/** The value a field starts with: its own, else its first option's, else empty. */
export const initialValue = (field: PromptField) => field.value ?? field.options?.[0]?.value ?? '';

/** The first input error of the fields in their order, or null when every value passes. */
export function validatePrompt(fields: readonly PromptField[], values: Record<string, string>): string | null {
  for (const field of fields) {
    const value = (values[field.key] ?? '').trim();
    if (field.required !== false && value === '') return `${field.label} is required.`;
    if (field.type === 'number' && value !== '') {
      const n = Number(value);
      if (
        !Number.isFinite(n) ||
        (field.min !== undefined && n < field.min) ||
        (field.max !== undefined && n > field.max)
      ) {
        return `${field.label} must be between ${field.min ?? '−∞'} and ${field.max ?? '+∞'}.`;
      }
    }
  }
  return null;
}

/** Counts and amounts are rounded down before they are sent: 2.5 tokens create 2. */
const whole = (text: string | undefined) => Math.floor(Number((text ?? '').trim()));
const send = (...actions: TableAction[]): PromptOutcome => ({ kind: 'actions', actions });

const count = (max: number): PromptField => ({
  key: 'count',
  label: 'Number of cards',
  type: 'number',
  min: 1,
  max,
  value: '1',
});

export interface PromptContext {
  now(): number;
  random(): number;
}

export type ToolPrompt = 'draw' | 'mulligan' | 'token' | 'mill' | 'scry' | 'die';

/** The dialogs of the table tools, for the local player. */
export function toolPrompt(kind: ToolPrompt, state: TableState, context: PromptContext): GameDialog {
  const me = state.localPlayerId;
  const library = zoneCards(state, me, 'library').length;
  switch (kind) {
    case 'scry':
      return {
        title: 'Look at top cards',
        description: 'Use this for scry, surveil and manual library effects.',
        fields: [count(library)],
        submit: (v) => ({ kind: 'view-top', count: whole(v.count) }),
      };
    case 'mill':
      return {
        title: 'Mill cards',
        fields: [count(library)],
        submit: (v) => send({ type: 'MILL', playerId: me, count: whole(v.count) }),
      };
    case 'draw':
      return {
        title: 'Draw cards',
        fields: [count(library)],
        submit: (v) => send({ type: 'DRAW_CARD', playerId: me, count: whole(v.count) }),
      };
    case 'mulligan': {
      const hand = zoneCards(state, me, 'hand').length;
      return {
        title: 'Take a mulligan',
        description: 'Return your hand, shuffle, then draw the chosen amount.',
        fields: [
          { key: 'count', label: 'New hand size', type: 'number', min: 1, max: library + hand, value: String(hand) },
        ],
        submit: (v) => send({ type: 'MULLIGAN', playerId: me, seed: context.now(), count: whole(v.count) }),
      };
    }
    case 'token':
      return {
        title: 'Create token',
        description: 'Leave power/toughness empty for Treasure, Clue, Food and other noncreature tokens.',
        fields: [
          { key: 'name', label: 'Token name', value: 'Treasure' },
          { key: 'count', label: 'Amount', type: 'number', min: 1, max: 20, value: '1' },
          { key: 'pt', label: 'Power / toughness', required: false },
        ],
        submit: (v) => {
          const pt = /^\s*(-?\d+)\s*\/\s*(-?\d+)\s*$/.exec(v.pt ?? '');
          return send({
            type: 'CREATE_TOKEN',
            playerId: me,
            name: (v.name ?? '').trim(),
            count: whole(v.count),
            power: pt ? Number(pt[1]) : null,
            toughness: pt ? Number(pt[2]) : null,
          });
        },
      };
    case 'die':
      return {
        title: 'Roll a die',
        fields: [{ key: 'sides', label: 'Number of sides', type: 'number', min: 2, max: 1000, value: '20' }],
        // The sides go as typed: a die of 2.5 sides rolls 1, 2 or 3.
        submit: (v) => {
          const sides = Number((v.sides ?? '').trim());
          return send({ type: 'ROLL_DIE', playerId: me, sides, result: Math.floor(context.random() * sides) + 1 });
        },
      };
  }
}

/** "Draw X" and "Mill X" of the library's zone menu, bounded by 100 rather than the library. */
export function zoneMenuPrompt(kind: 'draw' | 'mill', playerId: string): GameDialog {
  return kind === 'draw'
    ? {
        title: 'Draw cards',
        fields: [count(100)],
        submit: (v) => send({ type: 'DRAW_CARD', playerId, count: whole(v.count) }),
      }
    : {
        title: 'Mill cards',
        fields: [count(100)],
        submit: (v) => send({ type: 'MILL', playerId, count: whole(v.count) }),
      };
}

export type CardPrompt =
  'trigger' | 'power-toughness' | 'named-counter' | 'counters' | 'control' | 'attach' | 'annotation';

/** Printed power and toughness: the card's own, else the catalog's when they read as numbers. */
export interface BaseStats {
  power: number | null;
  toughness: number | null;
}

/** The dialogs of the card menu for one card; "attach" is null when no other battlefield card exists. */
export function cardPrompt(kind: CardPrompt, state: TableState, card: TableCard, base: BaseStats): GameDialog | null {
  switch (kind) {
    case 'trigger':
      return {
        title: 'Track a triggered ability',
        description: 'Manual effect: the stack tracks priority and order, but you apply this ability yourself.',
        fields: [{ key: 'label', label: 'Ability description', value: 'Triggered ability' }],
        submit: (v) => send({ type: 'QUEUE_MANUAL_TRIGGER', cardId: card.id, label: v.label ?? '' }),
      };
    case 'power-toughness': {
      if (base.power === null || base.toughness === null) return null;
      const power = base.power;
      const toughness = base.toughness;
      return {
        title: 'Set power / toughness',
        description: card.name,
        fields: [
          {
            key: 'power',
            label: 'Displayed power',
            type: 'number',
            value: String(power + card.powerModifier + card.counters),
          },
          {
            key: 'toughness',
            label: 'Displayed toughness',
            type: 'number',
            value: String(toughness + card.toughnessModifier + card.counters),
          },
        ],
        submit: (v) =>
          send({
            type: 'SET_POWER_TOUGHNESS',
            cardId: card.id,
            powerModifier: whole(v.power) - power - card.counters,
            toughnessModifier: whole(v.toughness) - toughness - card.counters,
          }),
      };
    }
    case 'named-counter':
      return {
        title: 'Set named counter',
        description: 'Use 0 to remove the counter.',
        fields: [
          { key: 'name', label: 'Counter name', value: 'charge' },
          { key: 'value', label: 'Amount', type: 'number', min: 0, value: '1' },
        ],
        submit: (v) => send({ type: 'SET_NAMED_COUNTER', cardId: card.id, name: v.name ?? '', value: whole(v.value) }),
      };
    case 'counters':
      return {
        title: 'Set +1/+1 counters',
        description: card.name,
        fields: [{ key: 'value', label: 'Amount', type: 'number', min: 0, value: String(card.counters) }],
        submit: (v) => send({ type: 'ADD_COUNTER', cardId: card.id, delta: whole(v.value) - card.counters }),
      };
    case 'control':
      return {
        title: 'Give control',
        description: card.name,
        fields: [
          {
            key: 'player',
            label: 'New controller',
            options: state.playerOrder
              .filter((id) => id !== card.controllerId && Object.hasOwn(state.players, id))
              .map((id) => ({ value: id, label: state.players[id].name })),
          },
        ],
        submit: (v) => send({ type: 'CHANGE_CONTROLLER', cardId: card.id, playerId: v.player ?? '' }),
      };
    case 'attach': {
      const others = Object.values(state.cards).filter((other) => other.zone === 'battlefield' && other.id !== card.id);
      if (others.length === 0) return null;
      return {
        title: 'Attach card',
        description: card.name,
        fields: [
          {
            key: 'target',
            label: 'Attach to',
            options: others.map((other) => ({ value: other.id, label: other.name })),
          },
        ],
        submit: (v) => send({ type: 'ATTACH_CARD', cardId: card.id, targetCardId: v.target ?? '' }),
      };
    }
    case 'annotation':
      return {
        title: 'Card annotation',
        description: card.name,
        fields: [{ key: 'annotation', label: 'Annotation', multiline: true, required: false, value: card.annotation }],
        submit: (v) => send({ type: 'SET_ANNOTATION', cardId: card.id, annotation: v.annotation ?? '' }),
      };
  }
}
