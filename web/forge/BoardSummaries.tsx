import { useEffect, useState } from 'react';
import { combatEntries } from './combatMarks';
import { useMatch } from './matchContext';
import { seatName, substituteNames } from './seatNames';

/** The last revealed hand: open on arrival and again for each new reveal. */
export function HandRevealSection({ onInspect }: { onInspect(name: string): void }) {
  const match = useMatch();
  const reveal = match.board.view.handReveal;
  const [open, setOpen] = useState(true);
  const id = reveal?.id;
  useEffect(() => setOpen(true), [id]);
  if (!reveal) return null;
  return (
    <details className="forge-section" open={open} onToggle={(event) => setOpen(event.currentTarget.open)}>
      <summary>{seatName(match.seats, reveal.owner)}’s hand · Last reveal</summary>
      <div className="forge-chips">
        {reveal.cards.map((name, index) => (
          <button
            key={`${index}-${name}`}
            type="button"
            className="qm-button forge-chip"
            onMouseEnter={() => match.inspect(name)}
            onFocus={() => match.inspect(name)}
            onClick={() => onInspect(name)}
          >
            {name}
          </button>
        ))}
      </div>
    </details>
  );
}

export function VoteRevealSection() {
  const match = useMatch();
  const vote = match.board.view.voteReveal;
  if (!vote) return null;
  return (
    <section className="forge-section" aria-label="Votes revealed">
      <h3>{substituteNames(vote.source, match.seats)} · Votes revealed</h3>
      <ul className="forge-lines">
        {vote.ballots.map((ballot, i) => (
          <li key={i}>{substituteNames(ballot, match.seats)}</li>
        ))}
      </ul>
    </section>
  );
}

export function CombatSection() {
  const match = useMatch();
  const entries = combatEntries(match.board.view, match.seats);
  if (entries.length === 0) return null;
  return (
    <section className="forge-section forge-scroll-small" aria-label="Combat" tabIndex={0}>
      <h3>Combat</h3>
      <ol className="forge-lines">
        {entries.map((e) => (
          <li key={e.group}>
            {e.attacker} attacks {e.defender}
            {e.result && <small> {e.result}</small>}
          </li>
        ))}
      </ol>
    </section>
  );
}

export function CommanderDamageSection() {
  const match = useMatch();
  const rows = (match.board.view.players ?? []).flatMap((seat) => seat.commanderDamage.map((d) => ({ seat, d })));
  if (rows.length === 0) return null;
  return (
    <section className="forge-section forge-scroll-small" aria-label="Commander damage" tabIndex={0}>
      <h3>Commander damage</h3>
      <ul className="forge-lines">
        {rows.map(({ seat, d }, i) => (
          <li key={i}>
            <strong>{d.damage} / 21</strong> to {seatName(match.seats, seat.id)}
            <small>
              {' '}
              {d.name} · {seatName(match.seats, d.owner)}’s commander
            </small>
          </li>
        ))}
      </ul>
    </section>
  );
}
