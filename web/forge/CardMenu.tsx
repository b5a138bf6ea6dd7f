import { useEffect, useRef } from 'react';
import { cardActions, cardActionLabel } from './choices';
import { useMatch } from './matchContext';

/** "<name> · Choose action": one button per card action and "Cancel"; focus returns to the card. */
export function CardMenu() {
  const match = useMatch();
  const menu = match.state.cardMenu;
  const first = useRef<HTMLButtonElement>(null);
  const open = menu !== null;
  useEffect(() => {
    if (open) first.current?.focus();
  }, [open]);
  if (!menu) return null;
  const close = () => {
    match.client.closeCardMenu();
    match.menuOpener.current?.focus();
  };
  return (
    <section className="forge-section forge-card-menu" aria-labelledby="forge-card-menu-title">
      <h3 id="forge-card-menu-title">{menu.cardName} · Choose action</h3>
      <div className="forge-decision__buttons">
        {cardActions(match.board.view, menu.cardId).map((choice, index) => (
          <button
            key={choice}
            ref={index === 0 ? first : undefined}
            type="button"
            className="qm-button"
            disabled={match.state.busy}
            onClick={() => {
              match.client.closeCardMenu();
              match.client.choose(choice);
            }}
          >
            {cardActionLabel(match.board.view, choice)}
          </button>
        ))}
        <button type="button" className="qm-button" onClick={close}>
          Cancel
        </button>
      </div>
    </section>
  );
}
