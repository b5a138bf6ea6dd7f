import { Check, ImageOff, LoaderCircle, X } from 'lucide-react';
import { useRef, useState } from 'react';
import { UNKEPT_SAVE_TEXT } from '../platform/storage';
import { ServiceImage } from '../shared/ServiceImage';
import { useLoadEffect } from '../shared/useLoadEffect';
import type { CatalogCard } from './catalogCard';
import { fetchPrintings, NO_PRINTINGS_TEXT } from './fetchPrintings';
import { setArtworkOverride } from './setArtworkOverride';
import { useEscapeKey } from './useEscapeKey';
import { watchCatalogCard } from './watchCatalogCard';
import './catalog.css';

interface Props {
  name: string;
  onClose(): void;
  onSelect?(printing: CatalogCard | null): void;
}

/** Shown when local storage refuses the choice (full, or not available). */
export const ARTWORK_NOT_SAVED_TEXT = 'Your artwork choice could not be saved. Free some storage space and try again.';

// A printing whose picture is missing or cannot load: a card-shaped frame with an icon.
const missingPicture = (
  <span className="artwork-picker__missing" aria-hidden="true">
    <ImageOff size={22} />
  </span>
);

const printingsCount = (n: number) => `${n} ${n === 1 ? 'printing' : 'printings'}`;

/** Lets the user choose which printing's artwork Quillmere shows for a card everywhere. */
export function ArtworkPicker({ name, onClose, onSelect }: Props) {
  const current = watchCatalogCard(name);
  const printings = useLoadEffect(() => fetchPrintings(name), [name], { reset: true, showsError: true });
  const list = printings.loading ? undefined : printings.value;

  const [notSaved, setNotSaved] = useState<string | null>(null);
  const saving = useRef(false);
  useEscapeKey(onClose);

  // A choice that could not be stored is not applied anywhere: the picker stays open and says so.
  const choose = async (printing: CatalogCard | null) => {
    if (saving.current) return;
    saving.current = true;
    try {
      await setArtworkOverride(name, printing);
    } catch (error) {
      // Damaged earlier choices that could be kept nowhere say so; anything else is storage refusing.
      setNotSaved(
        error instanceof Error && error.message === UNKEPT_SAVE_TEXT ? UNKEPT_SAVE_TEXT : ARTWORK_NOT_SAVED_TEXT,
      );
      return;
    } finally {
      saving.current = false;
    }
    onSelect?.(printing);
    onClose();
  };

  return (
    <div className="artwork-picker" role="presentation">
      <section
        className="artwork-picker__panel"
        role="dialog"
        aria-modal="true"
        aria-label={`Choose artwork for ${name}`}
      >
        <header className="artwork-picker__header">
          <div>
            <p className="artwork-picker__kicker">Card appearance</p>
            <h2 className="artwork-picker__title">{name}</h2>
            <p className="artwork-picker__text">Choose a printing. The preference is used everywhere in Quillmere.</p>
          </div>
          <button type="button" className="artwork-picker__close" aria-label="Close artwork picker" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </header>
        <div className="artwork-picker__actions">
          <button type="button" className="artwork-picker__default" onClick={() => void choose(null)}>
            Use default artwork
          </button>
          {/* No heading over a list that did not come. */}
          {!printings.error && (
            <span className="artwork-picker__count">{list ? printingsCount(list.length) : 'Official printings'}</span>
          )}
        </div>
        {notSaved && (
          <p className="artwork-picker__error" role="alert">
            {notSaved}
          </p>
        )}
        {printings.loading && (
          <p className="artwork-picker__loading" role="status">
            <LoaderCircle className="artwork-picker__spinner" size={18} aria-hidden="true" /> Loading editions and
            artwork…
          </p>
        )}
        {printings.error && (
          <div className="artwork-picker__failure">
            <p className="artwork-picker__error" role="alert">
              {printings.error.message}
            </p>
            {/* Asking again finds no printings a card does not have. */}
            {printings.error.message !== NO_PRINTINGS_TEXT && (
              <button type="button" className="artwork-picker__retry" onClick={printings.reload}>
                Try again
              </button>
            )}
          </div>
        )}
        {list && (
          <ul className="artwork-picker__grid">
            {list.map((printing) => {
              const selected = current !== null && printing.printingId === current.printingId;
              return (
                <li key={printing.printingId}>
                  <button
                    type="button"
                    className={`artwork-picker__printing${selected ? ' artwork-picker__printing--current' : ''}`}
                    aria-current={selected ? 'true' : undefined}
                    onClick={() => void choose(printing)}
                  >
                    {printing.imageUrl ? (
                      <ServiceImage
                        src={printing.imageUrl}
                        alt={`${name} — ${printing.setName}`}
                        loading="lazy"
                        fallback={missingPicture}
                      />
                    ) : (
                      missingPicture
                    )}
                    {selected && (
                      <span className="artwork-picker__badge">
                        <Check size={12} aria-hidden="true" /> Selected
                      </span>
                    )}
                    <strong>{printing.setName}</strong>
                    <span>
                      {printing.setCode} · #{printing.collectorNumber}
                      {printing.releasedAt ? ` · ${printing.releasedAt.slice(0, 4)}` : ''}
                    </span>
                    <span>{printing.artist}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </section>
    </div>
  );
}
