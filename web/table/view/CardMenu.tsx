import type { ReactNode } from 'react';
import type { TableAction } from '../actions';
import { findAssistedEffect } from '../assistedEffects';
import type { TableCard, TableState } from '../types';
import { printedNumber } from './cardFace';
import { suggestCardTextActions, type CardTextAction } from './cardTextActions';
import { useCatalogFace } from './catalogFace';
import { CARD_MENU_HEIGHT, menuPlacement } from './menuPlacement';
import { cardPrompt, type BaseStats, type CardPrompt, type GameDialog } from './prompt';

interface Props {
  state: TableState;
  card: TableCard;
  x: number;
  y: number;
  /** The multi-selection, already limited to the local player's battlefield cards. */
  selection: ReadonlySet<string>;
  dispatch(action: TableAction): void;
  onClose(): void;
  openPrompt(dialog: GameDialog): void;
  chooseArtwork(cardId: string): void;
}

/** What a quick action from rules text sends for the card's owner. */
function quickAction(card: TableCard, action: CardTextAction): TableAction {
  switch (action.kind) {
    case 'token':
      return {
        type: 'CREATE_TOKEN',
        playerId: card.ownerId,
        name: action.name,
        count: action.count,
        power: action.power ?? null,
        toughness: action.toughness ?? null,
      };
    case 'draw':
      return { type: 'DRAW_CARD', playerId: card.ownerId, count: action.count };
    case 'mill':
      return { type: 'MILL', playerId: card.ownerId, count: action.count ?? 1 };
    case 'life':
      return { type: 'CHANGE_LIFE', playerId: card.ownerId, delta: action.amount ?? 0 };
    case 'counter':
      return { type: 'ADD_COUNTER', cardId: card.id, delta: 1 };
  }
}

/** The menu of one card at the pointer: group actions, quick actions, moves, state and counters. */
export function CardMenu({ state, card, x, y, selection, dispatch, onClose, openPrompt, chooseArtwork }: Props) {
  const catalog = useCatalogFace(card.name);
  const place = menuPlacement(x, y, window.innerWidth, window.innerHeight, CARD_MENU_HEIGHT);
  const base: BaseStats = {
    power: card.power ?? printedNumber(catalog?.power),
    toughness: card.toughness ?? printedNumber(catalog?.toughness),
  };
  const onField = card.zone === 'battlefield';
  const send = (...actions: TableAction[]) => {
    actions.forEach((action) => dispatch(action));
    onClose();
  };
  const stay = (action: TableAction) => dispatch(action);
  const prompt = (kind: CardPrompt) => {
    const dialog = cardPrompt(kind, state, card, base);
    if (!dialog) return; // nothing to choose from: the menu stays
    onClose();
    openPrompt(dialog);
  };
  const item = (label: ReactNode, onClick: () => void, hint?: string) => (
    <button type="button" className="card-context-menu__item" onClick={onClick}>
      <span>{label}</span>
      {hint && <span className="card-context-menu__hint">{hint}</span>}
    </button>
  );
  const move = (zone: TableAction & { type: 'MOVE_CARD' }) => send(zone);

  const group = selection.has(card.id) && selection.size > 1 ? [...selection] : [];
  const each = (make: (cardId: string) => TableAction) => send(...group.map(make));
  const quick = catalog?.oracleText ? suggestCardTextActions(catalog.oracleText) : [];
  const owner = state.players[card.ownerId];
  const isCommander = owner !== undefined && owner.commanderCardId === card.id;
  const hasBack = Boolean(card.backArtworkUrl || catalog?.otherFaceImageUrl);
  const named = Object.entries(card.namedCounters);
  const ptKnown = base.power !== null && base.toughness !== null;
  const zoneLine = card.annotation !== '' ? `${card.zone} · ${card.annotation}` : card.zone;

  return (
    <section
      className="card-context-menu"
      aria-label={`${card.name} actions`}
      style={{ left: place.left, top: place.top, maxHeight: place.maxHeight }}
    >
      <header className="card-context-menu__head">
        <strong>{card.name}</strong>
        <span>{zoneLine}</span>
      </header>
      {group.length > 0 && (
        <div className="card-context-menu__group">
          <span className="card-context-menu__heading">{group.length} cards selected</span>
          {item('Tap selected', () => each((cardId) => ({ type: 'TAP_CARD', cardId })))}
          {item('Untap selected', () => each((cardId) => ({ type: 'UNTAP_CARD', cardId })))}
          {item('Selected to hand', () => each((cardId) => ({ type: 'MOVE_CARD', cardId, zone: 'hand' })))}
          {item('Selected to graveyard', () => each((cardId) => ({ type: 'MOVE_CARD', cardId, zone: 'graveyard' })))}
          {item('Exile selected', () => each((cardId) => ({ type: 'MOVE_CARD', cardId, zone: 'exile' })))}
          {item('+1/+1 on selected', () => each((cardId) => ({ type: 'ADD_COUNTER', cardId, delta: 1 })))}
        </div>
      )}
      {quick.length > 0 && (
        <div className="card-context-menu__group">
          <span className="card-context-menu__heading">
            From card text · manual{findAssistedEffect(card.name) ? ' (check pending triggers first)' : ''}
          </span>
          {quick.map((action) => (
            <button
              key={action.key}
              type="button"
              className="card-context-menu__item"
              onClick={() => send(quickAction(card, action))}
            >
              {action.label}
            </button>
          ))}
        </div>
      )}
      {onField &&
        item(
          card.tapped ? 'Untap' : 'Tap',
          () => send({ type: card.tapped ? 'UNTAP_CARD' : 'TAP_CARD', cardId: card.id }),
          '2× click',
        )}
      {!onField &&
        item('Move to battlefield', () =>
          move({ type: 'MOVE_CARD', cardId: card.id, zone: 'battlefield', x: 50, y: 50, manaCost: card.manaCost }),
        )}
      {card.zone !== 'stack' &&
        item('Move to stack', () =>
          move({ type: 'MOVE_CARD', cardId: card.id, zone: 'stack', manaCost: card.manaCost }),
        )}
      {item('Add triggered ability to stack…', () => prompt('trigger'))}
      {item('Move to hand', () => move({ type: 'MOVE_CARD', cardId: card.id, zone: 'hand' }))}
      {item('Graveyard / Sacrifice', () => move({ type: 'MOVE_CARD', cardId: card.id, zone: 'graveyard' }))}
      {item('Exile', () => move({ type: 'MOVE_CARD', cardId: card.id, zone: 'exile' }))}
      {item('Top of library', () => move({ type: 'MOVE_CARD', cardId: card.id, zone: 'library', placement: 'top' }))}
      {item('Bottom of library', () =>
        move({ type: 'MOVE_CARD', cardId: card.id, zone: 'library', placement: 'bottom' }),
      )}
      {isCommander &&
        card.zone !== 'commander' &&
        item('Return to command zone', () => move({ type: 'MOVE_CARD', cardId: card.id, zone: 'commander' }))}
      {item(card.faceDown ? 'Turn face up' : 'Turn face down', () =>
        send({ type: 'TOGGLE_FACE_DOWN', cardId: card.id }),
      )}
      {hasBack &&
        item(
          card.transformed
            ? `Show front face · ${card.name}`
            : `Show back face · ${catalog?.otherFaceName || 'other face'}`,
          () => send({ type: 'TOGGLE_TRANSFORM', cardId: card.id }),
        )}
      {item('Clone / create copy', () => send({ type: 'CLONE_CARD', cardId: card.id }))}
      {onField &&
        (card.attachedTo !== null
          ? item('Unattach', () => send({ type: 'ATTACH_CARD', cardId: card.id, targetCardId: null }))
          : item('Attach to…', () => prompt('attach')))}
      {onField && item('Give control to…', () => prompt('control'))}
      {item('Set annotation', () => prompt('annotation'))}
      {item(card.revealed ? 'Hide' : 'Reveal', () =>
        send({ type: card.revealed ? 'HIDE_CARD' : 'REVEAL_CARD', cardId: card.id }),
      )}
      {item('Choose artwork / edition', () => {
        onClose();
        chooseArtwork(card.id);
      })}
      <div className="card-context-menu__row" role="group" aria-label="Counters">
        <span className="card-context-menu__label">Counters</span>
        <button
          type="button"
          aria-label="Remove a +1/+1 counter"
          onClick={() => stay({ type: 'ADD_COUNTER', cardId: card.id, delta: -1 })}
        >
          −
        </button>
        <span className="card-context-menu__value">{card.counters}</span>
        <button
          type="button"
          aria-label="Add a +1/+1 counter"
          onClick={() => stay({ type: 'ADD_COUNTER', cardId: card.id, delta: 1 })}
        >
          +
        </button>
      </div>
      {item('Set +1/+1 counters…', () => prompt('counters'))}
      {item('Set named counter…', () => prompt('named-counter'))}
      {named.map(([name, value]) => (
        <div key={name} className="card-context-menu__row" role="group" aria-label={`${name} counter`}>
          <span className="card-context-menu__label">{name}</span>
          <button
            type="button"
            aria-label={`Remove a ${name} counter`}
            onClick={() => stay({ type: 'SET_NAMED_COUNTER', cardId: card.id, name, value: value - 1 })}
          >
            −
          </button>
          <span className="card-context-menu__value">{value}</span>
          <button
            type="button"
            aria-label={`Add a ${name} counter`}
            onClick={() => stay({ type: 'SET_NAMED_COUNTER', cardId: card.id, name, value: value + 1 })}
          >
            +
          </button>
          <button type="button" onClick={() => stay({ type: 'SET_NAMED_COUNTER', cardId: card.id, name, value: 0 })}>
            Remove
          </button>
        </div>
      ))}
      {ptKnown && (
        <>
          <div className="card-context-menu__row" role="group" aria-label="Temporary power and toughness">
            <span className="card-context-menu__label">Temp P/T</span>
            {(
              [
                ['P−', -1, 0],
                ['P+', 1, 0],
                ['T−', 0, -1],
                ['T+', 0, 1],
              ] as const
            ).map(([label, power, toughness]) => (
              <button
                key={label}
                type="button"
                onClick={() => stay({ type: 'MODIFY_POWER_TOUGHNESS', cardId: card.id, power, toughness })}
              >
                {label}
              </button>
            ))}
          </div>
          {item('Set power / toughness…', () => prompt('power-toughness'))}
          {item('Reset power / toughness', () => send({ type: 'RESET_POWER_TOUGHNESS', cardId: card.id }))}
        </>
      )}
    </section>
  );
}
