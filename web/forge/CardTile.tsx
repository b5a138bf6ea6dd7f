import { Crosshair, Hand, MousePointerClick, Shield, Sparkles, Swords, Undo2 } from 'lucide-react';
import { useState, type KeyboardEvent, type MouseEvent } from 'react';
import { watchCatalogCard } from '../catalog';
import { ServiceImage } from '../shared/ServiceImage';
import { cardActions, cardActionLabel, tileAction, type BoardAction, type TilePlace } from './choices';
import { cardTileLabel, counterList, counterSum, hasStat } from './cardTileLabel';
import { useMatch } from './matchContext';
import type { ForgeCard } from './types';

export const CARD_BACK = '/magic-card-back.png';

const ACTION_ICONS = {
  target: Crosshair,
  select: MousePointerClick,
  attack: Swords,
  block: Shield,
  remove: Undo2,
} as const;
const ROLE_ICONS = { attacking: Swords, defending: Shield, blocking: Hand } as const;

/** The picture of a card: the back when face down, else the catalog image, with the name until it loads. */
export function CardPicture({ name }: { name: string }) {
  const faceDown = name === 'Face down';
  const card = watchCatalogCard(faceDown ? '' : name);
  const [loaded, setLoaded] = useState<string | null>(null);
  const src = faceDown ? CARD_BACK : (card?.imageUrl ?? null);
  return (
    <span className="forge-picture">
      {src && (
        <ServiceImage
          src={src}
          alt=""
          loading="lazy"
          onLoad={() => setLoaded(src)}
          className={loaded === src ? 'is-loaded' : ''}
          fallback={null}
        />
      )}
      {(!src || loaded !== src) && (
        <span className="forge-picture__name" aria-hidden="true">
          {name}
        </span>
      )}
    </span>
  );
}

/** One card in the hand, on a battlefield or in an open zone; clicking runs its action or card actions. */
export function CardTile({ card, place, dimmed = false }: { card: ForgeCard; place: TilePlace; dimmed?: boolean }) {
  const match = useMatch();
  const { view } = match.board;
  const action: BoardAction | undefined = tileAction(match.board, card, place);
  const actions = match.localPriority && place !== 'zone' ? cardActions(view, card.id) : [];
  const marks = place === 'battlefield' ? (match.marks.get(card.id) ?? []) : [];
  const label = cardTileLabel(
    view,
    card,
    action,
    actions,
    marks.map((m) => `combat ${m.group}: ${m.detail}`),
  );
  const title = action ? action.label : actions.length === 1 ? cardActionLabel(view, actions[0]) : undefined;
  const busy = match.state.busy;
  const Icon = action ? ACTION_ICONS[action.icon] : null;
  const first = marks[0];
  const RoleIcon = first ? ROLE_ICONS[first.role] : null;
  const counters = counterSum(card);

  const click = (event: MouseEvent<HTMLButtonElement>) => {
    if (action) return match.run(action);
    if (actions.length === 1) return match.client.choose(actions[0]);
    if (actions.length > 1) {
      match.menuOpener.current = event.currentTarget;
      document.querySelectorAll('[data-menu-opener]').forEach((el) => el.removeAttribute('data-menu-opener'));
      event.currentTarget.setAttribute('data-menu-opener', '');
      match.hidePreview();
      return match.client.openCardMenu(card.id, card.name);
    }
    match.inspect(card.name, true);
  };
  const key = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      match.inspect(card.name, true);
    }
  };
  const offers = !!action || actions.length > 0;
  const className = [
    'forge-tile',
    `forge-tile--${place}`,
    card.tapped ? 'is-tapped' : '',
    actions.length > 0 ? 'has-actions' : '',
    action ? 'has-target' : '',
    dimmed ? 'is-dimmed' : '',
    match.arrivalCard === card.id ? 'is-arriving' : '',
  ]
    .filter(Boolean)
    .join(' ');
  return (
    <button
      type="button"
      className={className}
      aria-label={label}
      title={title}
      data-card-id={card.id}
      disabled={busy && offers}
      onClick={click}
      onKeyDown={key}
      onContextMenu={(event) => {
        event.preventDefault();
        match.inspect(card.name, true);
      }}
      onFocus={() => match.inspect(card.name)}
      onMouseEnter={(event) => {
        match.inspect(card.name);
        match.showPreview(card.name, event.currentTarget, place === 'hand');
      }}
      onMouseLeave={match.hidePreview}
    >
      <span className="forge-tile__card">
        <CardPicture name={card.name} />
        {Icon ? (
          <span className="forge-tile__mark forge-tile__mark--target" aria-hidden="true">
            <Icon size={14} />
          </span>
        ) : actions.length > 0 ? (
          <span className="forge-tile__mark forge-tile__mark--ready" aria-hidden="true">
            <Sparkles size={12} />
          </span>
        ) : null}
        {first && RoleIcon && (
          <span
            className="forge-tile__combat"
            aria-hidden="true"
            data-text={`${first.group}${marks.length > 1 ? `+${marks.length - 1}` : ''}`}
          >
            <RoleIcon size={12} />
          </span>
        )}
        {/* Figures are drawn from data attributes: the tile's label already says them in words. */}
        <span className="forge-tile__stats" aria-hidden="true">
          {card.protection.length > 0 && (
            <span title={`Protection from ${card.protection.join(', ')}`} data-text={card.protection.join(', ')}>
              <Shield size={10} />
            </span>
          )}
          {card.chosenColors.length > 0 && (
            <span title={`Chosen colors: ${card.chosenColors.join(', ')}`} data-text={card.chosenColors.join(', ')} />
          )}
          {counterList(card) && (
            <span title={counterList(card)} data-text={String(counters)}>
              <Sparkles size={10} />
            </span>
          )}
          {hasStat(card.power) && hasStat(card.toughness) && (
            <span className="forge-tile__pt" data-text={`${card.power}/${card.toughness}`} />
          )}
        </span>
      </span>
    </button>
  );
}
