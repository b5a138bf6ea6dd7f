import { Minus, Plus, Trash2 } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FormEvent,
  type Ref,
} from 'react';
import { CardArtwork, isCatalogInstalled, searchCardNames, type CatalogCard } from '../catalog';
import { parseDeckList } from '../platform/deckList';
import type { Deck, DeckEntry } from '../platform/records';
import { answerOrder } from './answerOrder';
import { ConfirmDialog } from './ConfirmDialog';
import {
  cardsText,
  closedWorkNotice,
  type ClosedWork,
  copiesText,
  deckCardCount,
  hasUnsavedChanges,
  mainDeckCount,
  mergeDeckEntries,
  stepEntry,
} from './deckEditing';
import { DeckIdentityFields } from './DeckIdentityFields';
import { checkDeckLimits } from './deckLimits';
import { useLeaveGuard } from './leaveGuard';
import { usePlatform } from '../ui/PlatformContext';
import { useReveal } from '../shared/useReveal';
import { useStillShown } from '../shared/useStillShown';
import { useNotify } from './appNotices';
import './decks.css';

export const SEARCH_DELAY_MS = 160;
export const CARD_SEARCH_FAILED_TEXT = 'Card search failed. You can still add a card by its exact name.';
export const NO_CARD_LIBRARY_TEXT =
  'Card suggestions become available after installing the card library. You can still add a card by its exact name.';
const STATUS_TEXTS = new Set(['Deck saved', 'Cards added']);

interface Props {
  deck: Deck;
  userId: string;
  backLabel: string;
  onBack: () => void;
  onOpenArtwork: (name: string) => void;
  onChanged: (deck: Deck) => Promise<void> | void;
  onDeleted: () => void;
  /**
   * The editor went away while it held work the user never chose to drop: the screen around it
   * closed (a lobby that started or ended). Unsaved changes are saved as "Save changes" saves them;
   * a save or a delete on its way is awaited, never sent again. This hears how that work ended.
   * Without it such changes are dropped.
   */
  onClosedUnsaved?: (ended: Promise<ClosedWork>) => void;
}

/** The editor of one deck: name, commander, the card list, search, list import, save and delete. */
export function DeckEditor({
  deck,
  userId,
  backLabel,
  onBack,
  onOpenArtwork,
  onChanged,
  onDeleted,
  onClosedUnsaved,
}: Props) {
  const platform = usePlatform();
  const formId = useId();
  const [name, setName] = useState(deck.name);
  const [commander, setCommander] = useState(deck.commander);
  const [cards, setCards] = useState<DeckEntry[]>(() => deck.cards.map((entry) => ({ ...entry })));
  const [search, setSearch] = useState('');
  const [quantity, setQuantity] = useState(1);
  const [listText, setListText] = useState('');
  const [results, setResults] = useState<CatalogCard[]>([]);
  // What the search says beside its answer: that no card library is installed (so nothing is
  // found, not because no name matched), or that it failed; empty otherwise.
  const [searchNote, setSearchNote] = useState('');
  const [message, setMessage] = useState('');
  // The message line stands by the control that answered: the list import's far down the tools.
  const [messageAt, setMessageAt] = useState<'top' | 'list'>('top');
  const [listMessageRef, revealListMessage] = useReveal<HTMLParagraphElement>();
  const [saving, setSaving] = useState(false);
  const [confirming, setConfirming] = useState(false);
  // A delete's failure, told in the dialog that asked for it.
  const [deleteError, setDeleteError] = useState('');
  // The deck as the store holds it: as opened, then as each save answered.
  const [stored, setStored] = useState<Pick<Deck, 'name' | 'commander' | 'cards'>>(deck);
  // The way out waiting for the user's word while changes are unsaved.
  const [leaving, setLeaving] = useState<{ leave: () => void } | null>(null);
  const searches = useMemo(answerOrder, []);
  const notify = useNotify();
  const shown = useStillShown();

  const unsaved = hasUnsavedChanges(stored, { name, commander, cards });
  const unsavedNow = useRef(unsaved);
  // What closing the editor would keep: the edits as shown, the deck as the store last answered
  // (set by the save itself, ahead of the render that follows it), the save or delete on its way,
  // and whether the user has chosen to go (or the deck is deleted), which drops whatever is unsaved.
  const closing = useRef({
    edits: { name, commander, cards },
    stored: stored as Pick<Deck, 'name' | 'commander' | 'cards'>,
    saving: null as Promise<Deck> | null,
    deleting: null as Promise<void> | null,
    dropped: false,
    onClosedUnsaved,
  });
  // A layout effect: set in the same commit that shows the change, so a click that follows the
  // "Deck saved" line at once already sees the deck as saved.
  useLayoutEffect(() => {
    unsavedNow.current = unsaved;
    closing.current.edits = { name, commander, cards };
    closing.current.onClosedUnsaved = onClosedUnsaved;
  });
  // Both ways out, the back button and the frame's navigation, ask first while changes are unsaved.
  const askBeforeLeaving = useCallback((leave: () => void) => {
    const go = () => {
      closing.current.dropped = true;
      leave();
    };
    if (unsavedNow.current) setLeaving({ leave: go });
    else go();
  }, []);
  useLeaveGuard(askBeforeLeaving);

  // Closed by its screen, not by the user: unsaved changes are saved rather than lost, once.
  useEffect(() => {
    const state = closing.current;
    return () => {
      const { edits, saving, deleting, dropped, onClosedUnsaved: keep } = state;
      if (dropped || !keep) return;
      if (deleting) {
        // A deck on its way out is not saved again; only the delete's own end is told.
        const name = state.stored.name;
        keep(
          deleting.then(
            (): ClosedWork => ({ kind: 'deleted' }),
            (error): ClosedWork => ({ kind: 'not-deleted', name, reason: errorText(error) }),
          ),
        );
        return;
      }
      if (!saving && !hasUnsavedChanges(state.stored, edits)) return;
      const ended = async (): Promise<ClosedWork> => {
        try {
          // A save on its way is awaited, not sent again; only edits made after it was sent follow it.
          const saved = saving ? await saving : undefined;
          if (saved && !hasUnsavedChanges(saved, edits)) return { kind: 'saved', deck: saved };
          checkDeckLimits(edits.cards);
          return { kind: 'saved', deck: await platform.updateDeck(deck.id, userId, edits) };
        } catch (error) {
          return { kind: 'not-saved', name: state.stored.name, reason: errorText(error) };
        }
      };
      keep(ended());
    };
  }, [platform, deck.id, userId]);

  // Search 160 ms after the last keystroke; only the answer to the latest text is shown.
  useEffect(() => {
    const ticket = searches.next();
    if (search.trim() === '') {
      setResults([]);
      setSearchNote('');
      return;
    }
    const timer = setTimeout(() => {
      searchCardNames(search, 12)
        .then(async (found) => {
          // Asked only for an empty answer; a library that cannot be asked is not blamed.
          const missing = found.length === 0 && !(await isCatalogInstalled().catch(() => true));
          return { found, missing };
        })
        .then(
          ({ found, missing }) => {
            if (!searches.isLatest(ticket)) return;
            setResults(found);
            setSearchNote(missing ? NO_CARD_LIBRARY_TEXT : '');
          },
          (failure: unknown) => {
            if (!searches.isLatest(ticket)) return;
            setResults([]);
            setSearchNote(failure instanceof Error && failure.message ? failure.message : CARD_SEARCH_FAILED_TEXT);
          },
        );
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [search, searches]);

  const count = deckCardCount({ cards });
  const merge = (added: DeckEntry[]) => setCards((current) => mergeDeckEntries(current, added));
  const addResult = (card: CatalogCard) => {
    merge([{ name: card.name, quantity }]);
    setSearch('');
  };
  const addExact = (event: FormEvent) => {
    event.preventDefault();
    if (search.trim() === '') return;
    merge([{ name: search, quantity }]);
    setSearch('');
    setQuantity(1);
  };
  const addList = () => {
    try {
      const added = parseDeckList(listText);
      checkDeckLimits(added);
      merge(added);
      setListText('');
      setMessage('Cards added');
    } catch (error) {
      setMessage(errorText(error));
    }
    setMessageAt('list');
    revealListMessage();
  };
  const save = async () => {
    setSaving(true);
    setMessageAt('top');
    const storing = (async () => {
      checkDeckLimits(cards);
      return platform.updateDeck(deck.id, userId, { name, commander, cards });
    })();
    // Until the whole save has answered, a close waits for it rather than saving again.
    closing.current.saving = storing;
    try {
      const saved = await storing;
      closing.current.stored = saved;
      setStored(saved);
      await onChanged(saved);
      setMessage('Deck saved');
    } catch (error) {
      if (shown()) setMessage(errorText(error));
      else tellGone({ kind: 'not-saved', name: closing.current.stored.name, reason: errorText(error) });
    } finally {
      if (closing.current.saving === storing) closing.current.saving = null;
      setSaving(false);
    }
  };
  /**
   * Tells a failure that answered after the editor went away, unless its screen hears of it as it
   * closed (the lobby's editor, closed under the user).
   */
  const tellGone = (work: ClosedWork) => {
    if (!closing.current.dropped && closing.current.onClosedUnsaved) return;
    const notice = closedWorkNotice(work, false);
    if (notice) notify(notice.text, notice.tone, { untilDismissed: true });
  };
  const remove = async () => {
    // One delete at a time: a second press would fail for a deck the first one removed.
    if (closing.current.deleting) return;
    setDeleteError('');
    const deleting = platform.deleteDeck(deck.id, userId);
    closing.current.deleting = deleting;
    try {
      await deleting;
      closing.current.dropped = true;
      onDeleted();
    } catch (error) {
      // The deck stays, and with it whatever edits are unsaved.
      closing.current.deleting = null;
      if (!shown())
        return tellGone({ kind: 'not-deleted', name: closing.current.stored.name, reason: errorText(error) });
      // Told in the dialog, which stays open over the page, and in the message line for after it.
      setDeleteError(errorText(error));
      setMessageAt('top');
      setMessage(errorText(error));
    }
  };

  return (
    <div className="deck-editor">
      <div className="deck-editor__top">
        <button type="button" className="text-button" disabled={saving} onClick={() => askBeforeLeaving(onBack)}>
          ← {backLabel}
        </button>
        <div className="deck-editor__head">
          <button
            type="button"
            className="deck-editor__cover"
            title="Choose artwork"
            onClick={() => onOpenArtwork(commander)}
          >
            <CardArtwork name={commander} />
            <span className="deck-editor__cover-caption">Choose artwork</span>
          </button>
          <div className="deck-editor__fields">
            <p className="page-heading__kicker">Commander deck · {cardsText(count)}</p>
            <DeckIdentityFields name={name} commander={commander} onName={setName} onCommander={setCommander} />
          </div>
          <div className="deck-editor__actions">
            <button type="button" className="qm-button" disabled={saving} onClick={() => setConfirming(true)}>
              Delete deck
            </button>
            <button type="button" className="qm-button qm-button--primary" disabled={saving} onClick={save}>
              {saving ? 'Saving…' : 'Save changes'}
            </button>
          </div>
        </div>
        {messageAt === 'top' && <MessageLine message={message} />}
      </div>
      <div className="deck-editor__body">
        <section className="deck-editor__list" aria-label="Deck cards">
          <div className="section-title">
            <h2 className="section-title__title">Deck cards</h2>
            <span className="section-title__note">
              {cards.length} unique · {mainDeckCount(cards)} main deck
            </span>
          </div>
          <ul className="deck-rows">
            {cards.map((entry, index) => (
              <li key={entry.name.toLowerCase()} className="deck-row">
                <button
                  type="button"
                  className="deck-row__art"
                  aria-label={`Choose artwork for ${entry.name}`}
                  onClick={() => onOpenArtwork(entry.name)}
                >
                  <CardArtwork name={entry.name} compact />
                </button>
                <span className="deck-row__text">
                  <span className="deck-row__name">{entry.name}</span>
                  <small>{copiesText(entry.quantity)}</small>
                </span>
                <span className="deck-row__count">
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`Remove one ${entry.name}`}
                    onClick={() => setCards(stepEntry(cards, index, -1))}
                  >
                    <Minus size={14} aria-hidden="true" />
                  </button>
                  <span>{entry.quantity}</span>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`Add one ${entry.name}`}
                    onClick={() => setCards(stepEntry(cards, index, 1))}
                  >
                    <Plus size={14} aria-hidden="true" />
                  </button>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`Remove ${entry.name}`}
                    onClick={() => setCards(cards.filter((_, i) => i !== index))}
                  >
                    <Trash2 size={14} aria-hidden="true" />
                  </button>
                </span>
              </li>
            ))}
          </ul>
        </section>
        <div className="deck-editor__tools">
          <form className="panel" onSubmit={addExact}>
            <div className="section-title">
              <h2 className="section-title__title">Card database</h2>
              <span className="section-title__note">Search &amp; add</span>
            </div>
            <label className="form-field">
              Card name
              <input
                value={search}
                placeholder="Start typing, e.g. Sol Ring"
                autoComplete="off"
                onChange={(e) => setSearch(e.target.value)}
              />
            </label>
            {/* Its room is there from the first keystroke, so the note that comes later moves
                nothing under the pointer ("Add exact name" least of all). */}
            {search.trim() !== '' && results.length === 0 && (
              <p className="form-help deck-editor__search-note" role="status" data-room={NO_CARD_LIBRARY_TEXT}>
                <span>{searchNote}</span>
              </p>
            )}
            {results.length > 0 && (
              <ul className="search-results">
                {results.map((card) => (
                  <li key={card.nameLower}>
                    <button type="button" className="search-result" onClick={() => addResult(card)}>
                      <span className="search-result__art">
                        <CardArtwork name={card.name} compact />
                      </span>
                      <span className="search-result__text">
                        <span>{card.name}</span>
                        <small>{card.typeLine}</small>
                      </span>
                      <Plus size={16} aria-hidden="true" />
                    </button>
                  </li>
                ))}
              </ul>
            )}
            <label className="form-field">
              Quantity
              <input
                type="number"
                min={1}
                max={99}
                value={quantity}
                onChange={(e) => setQuantity(clampQuantity(e.target.value))}
              />
            </label>
            <button type="submit" className="qm-button">
              Add exact name
            </button>
          </form>
          <div className="panel">
            <div className="section-title">
              <h2 className="section-title__title">Add from text</h2>
              <span className="section-title__note">Moxfield / Archidekt</span>
            </div>
            <div className="form-field">
              <label htmlFor={`${formId}-cards-to-add`}>Cards to add</label>
              <textarea
                id={`${formId}-cards-to-add`}
                rows={9}
                value={listText}
                placeholder={'1 Arcane Signet\n1 Command Tower'}
                onChange={(e) => setListText(e.target.value)}
              />
            </div>
            <button type="button" className="qm-button" onClick={addList}>
              Add list to deck
            </button>
            {messageAt === 'list' && <MessageLine message={message} lineRef={listMessageRef} />}
          </div>
        </div>
      </div>
      {confirming && (
        <ConfirmDialog
          label="Delete deck"
          kicker="Confirm action"
          title={`Delete ${stored.name}?`}
          text="This cannot be undone."
          cancelLabel="Cancel"
          confirmLabel="Delete deck"
          error={deleteError}
          onCancel={() => {
            setConfirming(false);
            setDeleteError('');
          }}
          onConfirm={remove}
        />
      )}
      {leaving && (
        <ConfirmDialog
          label="Unsaved changes"
          kicker="Unsaved changes"
          title="Leave without saving?"
          text={`Your changes to ${stored.name} are not saved. If you leave now, they are lost.`}
          cancelLabel="Stay"
          confirmLabel="Leave without saving"
          onCancel={() => setLeaving(null)}
          onConfirm={() => {
            setLeaving(null);
            leaving.leave();
          }}
        />
      )}
    </div>
  );
}

/** The editor's message: "Deck saved" and "Cards added" as a status, anything else as an alert. */
function MessageLine({ message, lineRef }: { message: string; lineRef?: Ref<HTMLParagraphElement> }) {
  if (message === '') return null;
  return STATUS_TEXTS.has(message) ? (
    <p ref={lineRef} className="form-status" role="status">
      {message}
    </p>
  ) : (
    <p ref={lineRef} className="form-error" role="alert">
      {message}
    </p>
  );
}

const clampQuantity = (typed: string) => Math.min(99, Math.max(1, Math.floor(Number(typed)) || 1));

export const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));
