import type { ReactNode } from 'react';
import type { TableAction } from '../actions';
import type { TableState, Zone } from '../types';
import { zoneCards } from '../zones';
import { MENU_WIDTH, menuPlacement, ZONE_MENU_HEIGHT } from './menuPlacement';
import { pileTop, ZONE_NAMES } from './piles';
import { zoneMenuPrompt, type GameDialog } from './prompt';

export type MenuZone = 'library' | 'hand' | 'graveyard' | 'exile';

interface Props {
  state: TableState;
  zone: MenuZone;
  x: number;
  y: number;
  dispatch(action: TableAction): void;
  onClose(): void;
  openPrompt(dialog: GameDialog): void;
  viewZone(zone: Zone): void;
  now(): number;
}

export const cardCountText = (n: number) => `${n} card${n === 1 ? '' : 's'}`;

/** The menu of one of the local player's piles or hand: view, draw, mill, shuffle, top card and whole-zone moves. */
export function ZoneMenu({ state, zone, x, y, dispatch, onClose, openPrompt, viewZone, now }: Props) {
  const me = state.localPlayerId;
  const cards = zoneCards(state, me, zone);
  const top = pileTop(cards, zone);
  const name = ZONE_NAMES[zone];
  const place = menuPlacement(x, y, window.innerWidth, window.innerHeight, ZONE_MENU_HEIGHT);
  const send = (action: TableAction) => {
    dispatch(action);
    onClose();
  };
  const item = (label: string, onClick: () => void): ReactNode => (
    <button key={label} type="button" className="card-context-menu__item" onClick={onClick}>
      {label}
    </button>
  );
  const prompt = (kind: 'draw' | 'mill') => {
    onClose();
    openPrompt(zoneMenuPrompt(kind, me));
  };
  const moveTop = (label: string, to: Zone, placement?: 'top' | 'bottom') =>
    top &&
    item(label, () => send({ type: 'MOVE_CARD', cardId: top.id, zone: to, ...(placement ? { placement } : {}) }));
  const moveAll = (label: string, to: Zone, placement?: 'top' | 'bottom') =>
    item(label, () =>
      send({ type: 'MOVE_ZONE_CARDS', playerId: me, from: zone, zone: to, ...(placement ? { placement } : {}) }),
    );

  return (
    <section
      className="card-context-menu zone-context-menu"
      aria-label={`${name} actions`}
      style={{ left: place.left, top: place.top, maxHeight: place.maxHeight, width: MENU_WIDTH }}
    >
      <header className="card-context-menu__head">
        <strong>{name}</strong>
        <span>{cardCountText(cards.length)}</span>
      </header>
      {item(`View ${name.toLowerCase()}`, () => {
        onClose();
        viewZone(zone);
      })}
      {zone === 'library' && (
        <>
          {item('Draw 1', () => send({ type: 'DRAW_CARD', playerId: me }))}
          {item('Draw X', () => prompt('draw'))}
          {item('Shuffle library', () => send({ type: 'SHUFFLE_LIBRARY', playerId: me, seed: now() }))}
          {item('Mill 1', () => send({ type: 'MILL', playerId: me, count: 1 }))}
          {item('Mill X', () => prompt('mill'))}
          {top && (
            <>
              {item(top.revealed ? 'Hide top card' : 'Reveal top card', () =>
                send({ type: top.revealed ? 'HIDE_CARD' : 'REVEAL_CARD', cardId: top.id }),
              )}
              {item('Play top card', () =>
                send({ type: 'MOVE_CARD', cardId: top.id, zone: 'battlefield', manaCost: top.manaCost }),
              )}
              {moveTop('Top card to graveyard', 'graveyard')}
              {moveTop('Top card to exile', 'exile')}
              {moveTop('Top card to bottom', 'library', 'bottom')}
            </>
          )}
        </>
      )}
      {zone !== 'library' && top && (
        <>
          {zone !== 'hand' && moveTop('Top card to hand', 'hand')}
          {top &&
            item('Top card to battlefield', () =>
              send({ type: 'MOVE_CARD', cardId: top.id, zone: 'battlefield', manaCost: top.manaCost }),
            )}
          {moveTop('Top card on library', 'library', 'top')}
          {moveTop('Top card under library', 'library', 'bottom')}
          {zone === 'graveyard' ? moveTop('Top card to exile', 'exile') : moveTop('Top card to graveyard', 'graveyard')}
        </>
      )}
      {zone !== 'library' && cards.length > 0 && (
        <div className="card-context-menu__group">
          <span className="card-context-menu__heading">Whole zone</span>
          {moveAll('All on top of library', 'library', 'top')}
          {moveAll('All under library', 'library', 'bottom')}
          {zone !== 'hand' && moveAll('All to hand', 'hand')}
          {zone !== 'graveyard' && moveAll('All to graveyard', 'graveyard')}
          {zone !== 'exile' && moveAll('All to exile', 'exile')}
        </div>
      )}
    </section>
  );
}
