import { Archive, Crown, Flame, Heart, Skull } from 'lucide-react';
import { MANA_COLOR_NAMES, ManaSymbol, type ManaColor } from '../catalog';
import { CARD_BACK, CardPicture, CardTile } from './CardTile';
import { seatAction, type OpenZone } from './choices';
import { ZONE_LABELS } from './Inspector';
import { battlefieldGroups } from './landGroups';
import { useMatch } from './matchContext';
import { seatName } from './seatNames';
import type { ForgeSeat } from './types';

const COLORS: ManaColor[] = ['W', 'U', 'B', 'R', 'G', 'C'];

/** Name, tags, mana pool, hand count, counters and life (a button when the seat offers an action). */
export function SeatHeader({ seat }: { seat: ForgeSeat }) {
  const match = useMatch();
  const { view, localId } = match.board;
  const name = seatName(match.seats, seat.id);
  const local = seat.id === localId;
  const active = seat.id === view.activeSeat;
  const action = seatAction(match.board, seat);
  const mana = COLORS.filter((c) => Object.hasOwn(seat.mana, c) && seat.mana[c] > 0);
  const counters = Object.keys(seat.counters).filter((k) => seat.counters[k] > 0);
  return (
    <header className="forge-seat-header" data-seat-id={seat.id}>
      <span className="forge-seat-header__name" title={name}>
        {name}
      </span>
      {local ? (
        <span className="forge-tag">{active ? 'Your turn' : 'You'}</span>
      ) : (
        active && <span className="forge-tag">Active</span>
      )}
      {mana.length > 0 && (
        <span className="forge-mana" role="group" aria-label="Mana pool">
          {mana.map((c) => (
            <span
              key={c}
              className="forge-mana__symbol"
              aria-label={`${seat.mana[c]} ${MANA_COLOR_NAMES[c]} mana`}
              role="img"
            >
              <ManaSymbol color={c} size={14} />
              {seat.mana[c]}
            </span>
          ))}
        </span>
      )}
      {seat.handCount !== undefined && <span className="forge-muted">{seat.handCount} in hand</span>}
      {counters.length > 0 && (
        <span className="forge-seat-header__counters" role="group" aria-label={`${name} counters`}>
          {counters.map((k) => (
            <span key={k}>
              {seat.counters[k]} {k}
            </span>
          ))}
        </span>
      )}
      {action ? (
        <button
          type="button"
          className="qm-button forge-life forge-life--action"
          data-life-seat={seat.id}
          disabled={match.state.busy}
          aria-label={seat.life === undefined ? action.label : `${action.label}, ${seat.life} life`}
          title={action.label}
          onClick={() => match.run(action)}
        >
          <Heart size={14} aria-hidden="true" /> {seat.life === undefined ? action.label : `${seat.life} life`}
        </button>
      ) : (
        seat.life !== undefined && (
          <span className="forge-life" data-life-seat={seat.id}>
            <Heart size={14} aria-hidden="true" /> {seat.life} life
          </span>
        )
      )}
    </header>
  );
}

const ZONE_ICONS = { graveyard: Skull, exile: Flame, command: Crown } as const;

/** Library, graveyard, exile and (outside a duel and cube) command. */
export function Piles({
  seat,
  showCommand,
  openZone,
  onToggle,
}: {
  seat: ForgeSeat;
  showCommand: boolean;
  openZone: OpenZone | null;
  onToggle(zone: OpenZone['zone']): void;
}) {
  const match = useMatch();
  const zones: Array<OpenZone['zone']> = showCommand ? ['graveyard', 'exile', 'command'] : ['graveyard', 'exile'];
  return (
    <div className="forge-piles" role="group" aria-label={`${seatName(match.seats, seat.id)} zones`}>
      <div className="forge-pile">
        <span className="forge-pile__face">
          <img src={CARD_BACK} alt="" />
        </span>
        <span>Library</span>{' '}
        {seat.libraryCount !== undefined && <span className="forge-count">{seat.libraryCount}</span>}
      </div>
      {zones.map((zone) => {
        const cards = seat[zone];
        const top = cards.at(-1);
        const Icon = ZONE_ICONS[zone];
        const open = openZone?.seatId === seat.id && openZone.zone === zone;
        return (
          <button
            key={zone}
            type="button"
            className={`forge-pile${open ? ' is-open' : ''}`}
            aria-expanded={open}
            onClick={() => onToggle(zone)}
          >
            <span className="forge-pile__face">
              {top ? <CardPicture name={top.name} /> : <Icon size={16} aria-hidden="true" />}
            </span>
            <span>{ZONE_LABELS[zone]}</span> <span className="forge-count">{cards.length}</span>
          </button>
        );
      })}
    </div>
  );
}

/** One seat's battlefield section: header and piles (unless summarised in the side panel) and the grouped permanents. */
export function Battlefield({
  seat,
  lands,
  withHeader,
  showCommand,
  openZone,
  onToggle,
}: {
  seat: ForgeSeat;
  lands: ReadonlySet<string>;
  withHeader: boolean;
  showCommand: boolean;
  openZone: OpenZone | null;
  onToggle(seatId: string, zone: OpenZone['zone']): void;
}) {
  const match = useMatch();
  const name = seatName(match.seats, seat.id);
  const local = seat.id === match.board.localId;
  const active = seat.id === match.board.view.activeSeat;
  const groups = battlefieldGroups(seat.battlefield, lands, local);
  return (
    <section
      className={`forge-seat${local ? ' is-local' : ''}${active ? ' is-active' : ''}`}
      aria-label={`${name} battlefield`}
      data-seat-section={seat.id}
    >
      {withHeader && <SeatHeader seat={seat} />}
      <div className="forge-seat__body">
        {withHeader && (
          <Piles seat={seat} showCommand={showCommand} openZone={openZone} onToggle={(z) => onToggle(seat.id, z)} />
        )}
        <div className="forge-field" role="group" aria-label={`${name} permanents`}>
          {groups.length === 0 ? (
            <p className="forge-muted">
              <Archive size={14} aria-hidden="true" /> No permanents
            </p>
          ) : (
            groups.map((group, index) => (
              <div key={index} className="forge-field__group">
                {group.map((c) => (
                  <CardTile key={c.id} card={c} place="battlefield" />
                ))}
              </div>
            ))
          )}
        </div>
      </div>
    </section>
  );
}
