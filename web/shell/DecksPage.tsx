import { useId, useState, type FormEvent } from 'react';
import { ArtworkPicker, CardArtwork } from '../catalog';
import { parseDeckList } from '../platform/deckList';
import type { Deck, UserProfile } from '../platform/records';
import type { ListState } from '../shared/listState';
import { useStillShown } from '../shared/useStillShown';
import { cardsText, deckCardCount } from './deckEditing';
import { DeckEditor, errorText } from './DeckEditor';
import { DeckIdentityFields } from './DeckIdentityFields';
import { checkDeckLimits } from './deckLimits';
import { usePlatform } from '../ui/PlatformContext';
import type { Notify } from './Toast';
import { PageHeading } from './views/Headings';
import { ListBody } from './views/ListBody';
import './decks.css';

const IMPORTED_NOTICE = 'Commander deck imported';
const SAVED_NOTICE = 'Deck saved';
const DELETED_NOTICE = 'Deck deleted';
const DEFAULT_LIST = '1 Sol Ring\n1 Arcane Signet\n1 Command Tower\n1 Swords to Plowshares';

type ImportField = 'name' | 'commander' | 'list';

/** An import failure and the fields whose editing may mend it, so editing them clears it. */
interface ImportError {
  text: string;
  about: readonly ImportField[];
}

interface Props {
  user: UserProfile;
  decks: ListState<Deck>;
  /** Where an import's failure goes that answers after the page is gone. */
  notify: Notify;
  /** Refreshes the shell's decks and shows the notice of what was stored. */
  onSaved: (notice: string) => void;
}

/** The deck library with the list import; a chosen deck opens in the editor in place of the page. */
export function DecksPage({ user, decks, notify, onSaved }: Props) {
  const platform = usePlatform();
  const shown = useStillShown();
  const formId = useId();
  const [name, setName] = useState('My Commander Deck');
  const [commander, setCommander] = useState('');
  const [list, setList] = useState(DEFAULT_LIST);
  const [error, setError] = useState<ImportError | null>(null);
  const [openDeck, setOpenDeck] = useState<Deck | null>(null);
  const [artworkName, setArtworkName] = useState<string | null>(null);

  const importDeck = async (event: FormEvent) => {
    event.preventDefault();
    let about: readonly ImportField[] = ['list'];
    try {
      // The list is read here too, so an oversized one is refused before anything is stored.
      checkDeckLimits(parseDeckList(list));
      // The list reads, so the store refuses a blank name or commander, or something no field mends.
      about = name.trim() === '' || commander.trim() === '' ? ['name', 'commander'] : ['name', 'commander', 'list'];
      await platform.createDeck(user.id, name, commander, list);
      setError(null);
      onSaved(IMPORTED_NOTICE);
    } catch (failure) {
      if (shown()) setError({ text: errorText(failure), about });
      else notify(`Your deck could not be imported. ${errorText(failure)}`, 'error');
    }
  };
  /** Sets a field; an error about that field goes, as the user is mending it. */
  const edit = (field: ImportField, set: (value: string) => void) => (value: string) => {
    set(value);
    setError((shown) => (shown?.about.includes(field) ? null : shown));
  };

  const picker = artworkName !== null && <ArtworkPicker name={artworkName} onClose={() => setArtworkName(null)} />;

  if (openDeck) {
    return (
      <>
        <DeckEditor
          key={openDeck.id}
          deck={openDeck}
          userId={user.id}
          backLabel="Back to decks"
          onBack={() => setOpenDeck(null)}
          onOpenArtwork={setArtworkName}
          onChanged={() => onSaved(SAVED_NOTICE)}
          onDeleted={() => {
            onSaved(DELETED_NOTICE);
            setOpenDeck(null);
          }}
        />
        {picker}
      </>
    );
  }

  return (
    <div className="decks-page">
      <PageHeading kicker="Collection" title="Commander decks" text="Open a deck to inspect and edit every card." />
      <div className="decks-page__columns">
        {/* The library keeps its column while the decks are asked for, so the import panel stays put. */}
        <div className="decks-page__library">
          <ListBody list={decks} empty="Import a deck to see it here.">
            {(rows) => (
              <ul className="deck-library" aria-label="Your decks">
                {rows.map((deck) => (
                  <li key={deck.id}>
                    <div className="deck-card">
                      {/* The whole card opens the deck: an empty button covers it, the artwork button sits above. */}
                      <button
                        type="button"
                        className="deck-card__open-button"
                        aria-label={`Open deck ${deck.name}`}
                        onClick={() => setOpenDeck(deck)}
                      />
                      <button
                        type="button"
                        className="deck-card__art"
                        title="Choose commander artwork"
                        onClick={() => setArtworkName(deck.commander)}
                      >
                        <CardArtwork name={deck.commander} />
                        <span className="deck-card__caption">Change artwork</span>
                      </button>
                      <span className="deck-card__text">
                        <small className="deck-card__format">{deck.format}</small>
                        <strong className="deck-card__name">{deck.name}</strong>
                        <span className="deck-card__commander">{deck.commander}</span>
                        <small>{cardsText(deckCardCount(deck))}</small>
                        <span className="deck-card__open">Open deck →</span>
                      </span>
                    </div>
                  </li>
                ))}
              </ul>
            )}
          </ListBody>
        </div>
        <form className="panel deck-import" onSubmit={importDeck}>
          <div className="section-title">
            <h2 className="section-title__title">Import deck list</h2>
            <span className="section-title__note">Text / Moxfield export</span>
          </div>
          <DeckIdentityFields
            name={name}
            commander={commander}
            onName={edit('name', setName)}
            onCommander={edit('commander', setCommander)}
            commanderPlaceholder="Atraxa, Praetors' Voice"
          />
          <div className="form-field">
            <label htmlFor={`${formId}-card-list`}>Card list</label>
            <textarea
              id={`${formId}-card-list`}
              className="monospace"
              rows={12}
              value={list}
              onChange={(e) => edit('list', setList)(e.target.value)}
            />
          </div>
          {error && (
            <p className="form-error" role="alert">
              {error.text}
            </p>
          )}
          <button type="submit" className="qm-button qm-button--primary">
            Import Commander deck
          </button>
        </form>
      </div>
      {picker}
    </div>
  );
}
