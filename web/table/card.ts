import { cardPalette } from './palette';
import type { TableCard, Zone } from './types';

/** A card with every field at its starting value, in the record's field order. */
export function newCard(fields: {
  id: string;
  ownerId: string;
  name: string;
  manaCost: string;
  zone: Zone;
  order: number;
  revealed: boolean;
}): TableCard {
  return {
    id: fields.id,
    ownerId: fields.ownerId,
    controllerId: fields.ownerId,
    name: fields.name,
    manaCost: fields.manaCost,
    zone: fields.zone,
    order: fields.order,
    tapped: false,
    faceDown: false,
    counters: 0,
    namedCounters: {},
    power: null,
    toughness: null,
    powerModifier: 0,
    toughnessModifier: 0,
    token: false,
    revealed: fields.revealed,
    annotation: '',
    attachedTo: null,
    battlefieldX: null,
    battlefieldY: null,
    rotation: 0,
    zIndex: 0,
    transformed: false,
    palette: cardPalette(fields.name),
  };
}
