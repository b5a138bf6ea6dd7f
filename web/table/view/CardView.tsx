import { memo, type CSSProperties, type KeyboardEvent } from 'react';
import type { TableCard } from '../types';
import { CardFace } from './CardFace';
import { cardLabel, cardMarks, hiddenFrom, shownPowerToughness } from './cardFace';
import { useCatalogFace } from './catalogFace';
import type { TableHandlers } from './handlers';

export type CardVariant = 'battlefield' | 'hand' | 'compact';

interface Props {
  card: TableCard;
  localPlayerId: string;
  handlers: TableHandlers;
  variant: CardVariant;
  /** Centre and stacking order on a battlefield; other cards flow in their row. */
  x?: number;
  y?: number;
  z?: number;
  selected?: boolean;
  /** Hovered and previewed only (another player's stack card). */
  previewOnly?: boolean;
}

/**
 * The centre of a card on a battlefield, at its stored position but held so that the card as drawn
 * (turned by `degrees`) stays whole inside the battlefield at any size of the window: a position
 * stored near an edge of a larger board, or by a card that was smaller where it was dragged from,
 * is drawn just inside. The stored position itself is left as it is.
 */
function heldInside(x: number, y: number, degrees: number): { left: string; top: string } {
  const turn = (degrees * Math.PI) / 180;
  const cos = Math.abs(Math.cos(turn));
  const sin = Math.abs(Math.sin(turn));
  // Half the drawn box in card widths; a card is 1.4 times as high as it is wide.
  const halfX = Math.round(((cos + 1.4 * sin) / 2) * 1000) / 1000;
  const halfY = Math.round(((sin + 1.4 * cos) / 2) * 1000) / 1000;
  return {
    left: `clamp(var(--card-w) * ${halfX}, ${x}%, 100% - var(--card-w) * ${halfX})`,
    top: `clamp(var(--card-w) * ${halfY}, ${y}%, 100% - var(--card-w) * ${halfY})`,
  };
}

/**
 * One card. Memoised on its props: the engine keeps an unchanged card's record as the same object,
 * so a card draws again only when its own record (or its place) changes.
 */
export const CardView = memo(function CardView({
  card,
  localPlayerId,
  handlers,
  variant,
  x,
  y,
  z,
  selected,
  previewOnly,
}: Props) {
  const catalog = useCatalogFace(card.name);
  const hidden = hiddenFrom(card, localPlayerId);
  const marks = cardMarks(card);
  const pt = hidden ? null : shownPowerToughness(card, catalog);
  const free = x !== undefined && y !== undefined;
  const classes = ['commander-card-shell', `commander-card-shell--${variant}`];
  if (variant === 'compact') classes.push('compact');
  if (variant === 'hand') classes.push('hand-card');
  if (marks.attached) classes.push('attached');
  if (selected) classes.push('selected');
  if (free) classes.push('free-position');
  if (previewOnly) classes.push('preview-only');
  if (card.tapped) classes.push('tapped');
  const turn = card.tapped ? 90 : card.rotation;
  const style: CSSProperties | undefined = free
    ? ({
        ...heldInside(x, y, turn),
        zIndex: z,
        '--card-z': z,
        '--card-rotation': `${turn}deg`,
      } as CSSProperties)
    : ({ '--card-rotation': `${turn}deg` } as CSSProperties);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') handlers.clickCard(card.id);
  };
  return (
    <div
      className={classes.join(' ')}
      data-card-id={card.id}
      role="button"
      tabIndex={0}
      style={style}
      onMouseEnter={() => handlers.hoverCard(card.id)}
      onMouseLeave={() => handlers.hoverCard(null)}
      onClick={() => handlers.clickCard(card.id)}
      onDoubleClick={previewOnly ? undefined : () => handlers.doubleClickCard(card.id)}
      onKeyDown={onKeyDown}
    >
      <span className="visually-hidden">{cardLabel(card, localPlayerId)}</span>
      <div className="commander-card" aria-hidden="true">
        <CardFace card={card} back={card.faceDown} catalog={catalog} />
        {!hidden && (marks.counters || marks.named || marks.annotation || marks.attached || pt) && (
          <div className="card-marks">
            {marks.counters && <span className="card-mark card-mark--counters">{marks.counters}</span>}
            {marks.named && <span className="card-mark">{marks.named}</span>}
            {marks.annotation && (
              <span className="card-mark card-mark--note" title={marks.annotation}>
                ✎ {marks.annotation}
              </span>
            )}
            {marks.attached && (
              <span className="card-mark" title="Attached">
                ↳
              </span>
            )}
            {pt && <span className="card-mark card-mark--pt">{pt}</span>}
          </div>
        )}
      </div>
    </div>
  );
});
