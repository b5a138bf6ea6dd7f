import { Crosshair } from 'lucide-react';
import { CardPicture } from './CardTile';
import { stackTarget } from './choices';
import { useMatch } from './matchContext';
import { substituteNames } from './seatNames';

/** The stack, top first, with the target buttons of a target prompt. */
export function StackSection({ echo }: { echo: string | null }) {
  const match = useMatch();
  const stack = match.board.view.stack ?? [];
  return (
    <section className="forge-section forge-stack" aria-label="Stack">
      <h3>
        Stack <span className="forge-count">{stack.length}</span>
      </h3>
      {stack.length === 0 ? (
        <p className="forge-muted">Empty</p>
      ) : (
        <ol className="forge-stack__list" tabIndex={0} aria-label="Stack entries">
          {stack.map((entry, index) => {
            const target = stackTarget(match.board, entry);
            const description = substituteNames(entry.description, match.seats);
            return (
              <li
                key={entry.id}
                className={`forge-stack__entry${echo === entry.id ? ' is-arriving' : ''}`}
                data-stack-id={entry.id}
                onMouseEnter={() => entry.source && match.inspect(entry.source)}
              >
                {index === 0 && <small className="forge-stack__top">Top · resolves next</small>}
                <div className="forge-stack__row">
                  {entry.source && (
                    <span className="forge-stack__thumb">
                      <CardPicture name={entry.source} />
                    </span>
                  )}
                  <div>
                    {target ? (
                      <button
                        type="button"
                        className="qm-button forge-stack__target"
                        disabled={match.state.busy}
                        onClick={() => match.client.choose(target.choice)}
                      >
                        <Crosshair size={14} aria-hidden="true" /> {target.label}
                      </button>
                    ) : (
                      entry.source && !entry.description.startsWith(entry.source) && <strong>{entry.source} </strong>
                    )}
                    <span>{description}</span>
                  </div>
                </div>
              </li>
            );
          })}
        </ol>
      )}
    </section>
  );
}
