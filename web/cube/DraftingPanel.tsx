import { CardPreview } from './CardPreview';
import { CardTile } from './CardTile';
import type { DraftView } from '../draft/types';

interface Props {
  view: DraftView;
  busy: boolean;
  preview: string | null;
  onPreview: (name: string) => void;
  onPick: (card: string) => void;
}

/** The pack to pick from, the preview, and the pool so far. */
export function DraftingPanel({ view, busy, preview, onPreview, onPick }: Props) {
  const direction = view.round === 1 ? 'right' : 'left';
  const waiting = view.waitingFor.length > 0 ? view.waitingFor.join(', ') : 'the table';
  return (
    <section className="cube-panel cube-drafting" aria-labelledby="cube-drafting-title">
      <header className="cube-stage">
        <div>
          <p className="cube-stage__kicker">Vintage Cube · Draft</p>
          <h2 id="cube-drafting-title">
            Pack {view.round + 1} / 3 <small>Pick {view.pick + 1} / 15</small>
          </h2>
        </div>
        <span className="cube-stage__status">
          {view.locked ? 'Pick locked' : `${view.pack.length} in pack · Pass ${direction}`}
        </span>
      </header>
      <div className="cube-drafting__body">
        {view.locked ? (
          <p className="cube-status" role="status">
            Pick locked. Waiting for {waiting}.
          </p>
        ) : (
          <div className="cube-grid cube-grid--pack">
            {view.pack.map((card, i) => (
              <CardTile
                key={`${card}-${i}`}
                name={card}
                label={`Draft ${card}`}
                disabled={busy}
                onClick={() => onPick(card)}
                onPreview={onPreview}
              />
            ))}
          </div>
        )}
        <CardPreview name={preview} />
      </div>
      <details className="cube-pool" open>
        <summary>Your pool · {view.me.pool.length} cards</summary>
        <div className="cube-pool__list">
          {view.me.pool.map((card, i) => (
            <button
              key={`${card}-${i}`}
              type="button"
              className="cube-chip"
              onClick={() => onPreview(card)}
              onFocus={() => onPreview(card)}
            >
              {card}
            </button>
          ))}
        </div>
      </details>
    </section>
  );
}
