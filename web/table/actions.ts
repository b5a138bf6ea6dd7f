import type { ManaColor, TableArrow, Zone } from './types';

// One change of the table. Actions from the table's own controls carry exactly these fields;
// actions from other players are read field by field by the reducer and may be anything.

export type TableAction =
  | { type: 'QUEUE_MANUAL_TRIGGER'; cardId: string; label: string }
  | { type: 'SET_ASSISTANCE'; enabled: boolean }
  | { type: 'PASS_PRIORITY'; playerId: string; itemId: number }
  | { type: 'COUNTER_STACK_ITEM'; playerId: string; itemId: number }
  | { type: 'ADD_ARROW'; arrow: TableArrow }
  | { type: 'REMOVE_ARROW'; arrowId: string }
  | { type: 'CLEAR_ARROWS' }
  | { type: 'SELECT_CARD'; cardId: string | null }
  | { type: 'DRAW_CARD'; playerId: string; count?: number }
  | { type: 'CHANGE_LIFE'; playerId: string; delta: number }
  | { type: 'CHANGE_POISON'; playerId: string; delta: number }
  | { type: 'CHANGE_COMMANDER_TAX'; playerId: string; delta: number }
  | { type: 'CHANGE_COMMANDER_DAMAGE'; playerId: string; sourcePlayerId: string; delta: number }
  | { type: 'CHANGE_MANA'; playerId: string; color: ManaColor; delta: number }
  | {
      type: 'MOVE_CARD';
      cardId: string;
      zone: Zone;
      placement?: 'top' | 'bottom';
      x?: number;
      y?: number;
      zIndex?: number;
      manaCost?: string;
    }
  | { type: 'MOVE_ZONE_CARDS'; playerId: string; from: Zone; zone: Zone; placement?: 'top' | 'bottom' }
  | { type: 'TAP_CARD'; cardId: string }
  | { type: 'UNTAP_CARD'; cardId: string }
  | { type: 'UNTAP_ALL'; playerId: string }
  | { type: 'ADD_COUNTER'; cardId: string; delta: number }
  | { type: 'MODIFY_POWER_TOUGHNESS'; cardId: string; power: number; toughness: number }
  | { type: 'SET_POWER_TOUGHNESS'; cardId: string; powerModifier: number; toughnessModifier: number }
  | { type: 'RESET_POWER_TOUGHNESS'; cardId: string }
  | { type: 'SET_NAMED_COUNTER'; cardId: string; name: string; value: number }
  | { type: 'TOGGLE_FACE_DOWN'; cardId: string }
  | { type: 'TOGGLE_TRANSFORM'; cardId: string }
  | { type: 'CHANGE_CONTROLLER'; cardId: string; playerId: string }
  | { type: 'SET_CARD_ARTWORK'; cardId: string; artworkUrl: string | null; backArtworkUrl?: string }
  | { type: 'CLONE_CARD'; cardId: string; copyId?: string }
  | { type: 'ATTACH_CARD'; cardId: string; targetCardId: string | null }
  | { type: 'SET_ANNOTATION'; cardId: string; annotation: string }
  | {
      type: 'CREATE_TOKEN';
      playerId: string;
      name?: string;
      count?: number;
      power?: number | null;
      toughness?: number | null;
      counters?: number;
      idPrefix?: string;
    }
  | { type: 'SHUFFLE_LIBRARY'; playerId: string; seed: number }
  | { type: 'MILL'; playerId: string; count: number }
  | { type: 'MULLIGAN'; playerId: string; seed: number; count?: number }
  | { type: 'REVEAL_CARD'; cardId: string }
  | { type: 'HIDE_CARD'; cardId: string }
  | { type: 'ROLL_DIE'; playerId: string; sides: number; result: number }
  | { type: 'FLIP_COIN'; playerId: string; result: 'heads' | 'tails' }
  | { type: 'CHAT_MESSAGE'; playerId: string; text: string }
  | { type: 'SET_PHASE'; phase: string }
  | { type: 'NEXT_PHASE' }
  | { type: 'NEXT_TURN' };

export type TableActionType = TableAction['type'];
