import { useState } from 'react';
import type { KeyValueStorage } from '../platform/storage';
import { useReveal } from '../shared/useReveal';
import { CardPreview } from './CardPreview';
import { CardTile } from './CardTile';
import { BASIC_LANDS } from '../draft/draftEngine';
import {
  basicCount,
  chosenFlags,
  deckOf,
  deckReady,
  importDeckText,
  startingDeck,
  togglePoolCard,
  workingDeckOf,
  MIN_DECK_CARDS,
  type StartingDeck,
  type WorkingDeck,
} from './deckBuilder';

interface Props {
  pool: string[];
  submittedDeck: string[];
  storage: KeyValueStorage;
  storageKey: string;
  submitted: boolean;
  busy: boolean;
  onEdit: () => void;
  onSubmit: (deck: string[]) => void;
}

const SAVE_FAILED_TEXT = 'Local deck draft could not be saved. Submit before leaving this screen.';
const UNREADABLE_TEXT = 'Local deck draft could not be read. It is kept until your next change here replaces it.';
const EXAMPLE = '1 Black Lotus\n1 Sol Ring\n8 Island';

/** The stored working list; a storage that cannot be read may hold one, so it counts as damaged. */
function readStart(
  storage: KeyValueStorage,
  key: string,
  pool: readonly string[],
  submitted: readonly string[],
): StartingDeck {
  let stored: string | null;
  try {
    stored = storage.getItem(key);
  } catch {
    return { deck: workingDeckOf(submitted), damaged: true };
  }
  return startingDeck(stored, pool, submitted);
}

/** Deck building for one draft: the pool, the basics, the main deck with its text import, the preview. */
export function CubeDeckBuilder({
  pool,
  submittedDeck,
  storage,
  storageKey,
  submitted,
  busy,
  onEdit,
  onSubmit,
}: Props) {
  // Nothing is written until the user changes the deck: a stored list that could not be used stays
  // as it is, and the user is told that their next change replaces it.
  const [start] = useState(() => readStart(storage, storageKey, pool, submittedDeck));
  const [working, setWorking] = useState<WorkingDeck>(start.deck);
  const [preview, setPreview] = useState<string | null>(null);
  const [importText, setImportText] = useState('');
  const [message, setMessage] = useState(start.damaged ? UNREADABLE_TEXT : '');
  const [messageRef, revealMessage] = useReveal<HTMLParagraphElement>();
  const deck = deckOf(working);
  const flags = chosenFlags(pool, working.chosen);

  const change = (next: WorkingDeck) => {
    setWorking(next);
    try {
      storage.setItem(storageKey, JSON.stringify(deckOf(next)));
      setMessage((text) => (text === SAVE_FAILED_TEXT || text === UNREADABLE_TEXT ? '' : text));
    } catch {
      setMessage(SAVE_FAILED_TEXT);
    }
    onEdit();
  };

  const importDeck = () => {
    const result = importDeckText(importText, pool);
    if ('error' in result) {
      setMessage(result.error);
      // The line sits under the import, low in a column that scrolls on its own.
      revealMessage();
      return;
    }
    setMessage('');
    change(result);
  };

  return (
    <section className="cube-panel cube-builder" aria-labelledby="cube-builder-title">
      <header className="cube-stage">
        <div>
          <p className="cube-stage__kicker">Vintage Cube · Deck building</p>
          <h2 id="cube-builder-title">
            Build your deck{' '}
            <small>
              {deck.length} / {MIN_DECK_CARDS} minimum
            </small>
          </h2>
        </div>
        <button
          type="button"
          className="qm-button cube-primary"
          disabled={busy || !deckReady(deck.length)}
          onClick={() => onSubmit(deck)}
        >
          Submit {deck.length}-card deck
        </button>
      </header>
      {submitted && (
        <p className="cube-status" role="status">
          Deck submitted — waiting for the other drafters. You may resubmit while deck building is open.
        </p>
      )}
      <fieldset className="cube-basics">
        <legend>
          Basic lands <small>· unlimited</small>
        </legend>
        {BASIC_LANDS.map((land) => (
          <label key={land} className="cube-basics__field">
            <span>{land}</span>
            <input
              type="number"
              min={0}
              max={60}
              value={working.basics[land] ?? 0}
              onChange={(event) =>
                change({ ...working, basics: { ...working.basics, [land]: basicCount(event.target.value) } })
              }
            />
          </label>
        ))}
      </fieldset>
      <div className="cube-builder__columns">
        <div className="cube-builder__pool">
          <h3>Drafted pool · click to add / remove</h3>
          <div className="cube-grid">
            {pool.map((card, i) => (
              <CardTile
                key={`${card}-${i}`}
                name={card}
                chosen={flags[i]}
                label={`${flags[i] ? 'Remove' : 'Add'} ${card}`}
                onClick={() => change({ ...working, chosen: togglePoolCard(working.chosen, card, flags[i]) })}
                onPreview={setPreview}
              />
            ))}
          </div>
        </div>
        <div className="cube-builder__main">
          <h3>Main deck · {deck.length}</h3>
          <ul className="cube-builder__list">
            {working.chosen.map((card, i) => (
              <li key={`${card}-${i}`}>
                <button
                  type="button"
                  className="cube-chip"
                  aria-label={`Remove ${card} from the main deck`}
                  onClick={() =>
                    change({ ...working, chosen: [...working.chosen.slice(0, i), ...working.chosen.slice(i + 1)] })
                  }
                  onFocus={() => setPreview(card)}
                  onMouseEnter={() => setPreview(card)}
                >
                  − {card}
                </button>
              </li>
            ))}
          </ul>
          <details className="cube-import">
            <summary>Import main deck as text</summary>
            <label className="cube-field">
              <span>Cube deck text</span>
              <textarea
                rows={6}
                value={importText}
                placeholder={EXAMPLE}
                onChange={(event) => {
                  setImportText(event.target.value);
                  onEdit();
                }}
              />
            </label>
            <button type="button" className="qm-button" onClick={importDeck}>
              Replace main deck from text
            </button>
          </details>
          {message && (
            <p ref={messageRef} className="cube-message" role="alert">
              {message}
            </p>
          )}
        </div>
        <CardPreview name={preview} />
      </div>
    </section>
  );
}
