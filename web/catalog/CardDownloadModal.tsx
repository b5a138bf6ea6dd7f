import { Database, Download, Image as ImageIcon, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { faultForced } from '../shared/testFaults';
import { installCardCatalog } from './installCardCatalog';
import { useEscapeKey } from './useEscapeKey';
import './catalog.css';

interface Props {
  /** The user dismissed the dialog ("Not now" or the close button). */
  onClose(): void;
  /** The install finished; called shortly after, so the ready text can be read. */
  onComplete(): void;
}

const BENEFITS = [
  { icon: Database, title: 'Offline catalog', text: 'Names, rules, mana costs and types' },
  { icon: ImageIcon, title: 'Real card artwork', text: 'Artwork loads from its catalog URL when shown' },
  { icon: Download, title: 'Download once', text: 'Quillmere remembers the installed version' },
];

const READY_TEXT = 'Ready to install';

/**
 * The first-start dialog that offers to install the card catalog and shows the install's progress.
 * Until the new catalog begins to go live it can be closed (its close button, "Not now" or Escape):
 * closing (or leaving the screen) cancels a running install, which keeps the catalog that was there.
 * From then on the install no longer stops, so the dialog stays until it ends.
 */
export function CardDownloadModal({ onClose, onComplete }: Props) {
  const [installing, setInstalling] = useState(false);
  const [value, setValue] = useState(0);
  const [status, setStatus] = useState(READY_TEXT);
  const [error, setError] = useState<string | null>(null);
  // The new catalog is going live: a cancel would no longer stop the install. Read by the close
  // through the ref: a close in the same moment the swap begins comes before the next drawing.
  const [swapping, setSwapping] = useState(false);
  const swappingNow = useRef(false);
  const running = useRef<AbortController | null>(null);
  useEffect(
    () => () => {
      running.current?.abort();
      running.current = null;
    },
    [],
  );

  const close = () => {
    if (swappingNow.current) return;
    running.current?.abort();
    running.current = null;
    onClose();
  };

  // Escape is the close button: it cancels a running install.
  useEscapeKey(close);

  // A test build can make the dialog fail while drawing, as it can every screen.
  if (faultForced('card-download')) throw new Error('Fault forced in the card-download dialog by a test.');

  const install = async () => {
    const run = new AbortController();
    running.current = run;
    const current = () => running.current === run;
    setInstalling(true);
    setError(null);
    setValue(0);
    try {
      await installCardCatalog(
        (next, text) => {
          if (!current()) return;
          setValue(Math.min(100, Math.max(0, next)));
          setStatus(text);
        },
        {
          signal: run.signal,
          onSwap: () => {
            if (!current()) return;
            swappingNow.current = true;
            setSwapping(true);
          },
        },
      );
      setTimeout(() => {
        if (current()) onComplete();
      }, 450);
    } catch (failure) {
      if (!current()) return;
      // The bar goes back to where a new try starts, and the status says nothing beside the alert:
      // nothing is ready to install.
      setValue(0);
      setStatus('');
      swappingNow.current = false;
      setSwapping(false);
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      if (current()) setInstalling(false);
    }
  };

  const shown = Math.round(value);
  return (
    <div className="card-download" role="presentation">
      <section className="card-download__panel" role="dialog" aria-modal="true" aria-labelledby="card-download-title">
        <button type="button" className="card-download__close" aria-label="Not now" disabled={swapping} onClick={close}>
          <X size={18} aria-hidden="true" />
        </button>
        <p className="card-download__kicker">First-time setup</p>
        <h2 id="card-download-title" className="card-download__title">
          Install the Magic card library
        </h2>
        <p className="card-download__text">
          Download the complete Oracle card catalog so Quillmere can identify decks, show rules and display real card
          artwork while you play.
        </p>
        <ul className="card-download__benefits">
          {BENEFITS.map(({ icon: Icon, title, text }) => (
            <li key={title} className="card-download__benefit">
              <Icon size={20} aria-hidden="true" />
              <strong>{title}</strong>
              <span>{text}</span>
            </li>
          ))}
        </ul>
        {(installing || value > 0) && (
          <div className="card-download__progress">
            <div
              className="card-download__bar"
              role="progressbar"
              aria-label="Card library installation"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={shown}
            >
              <div className="card-download__fill" style={{ width: `${value}%` }} />
            </div>
            <span className="card-download__percent">{shown}%</span>
          </div>
        )}
        <p className="card-download__status" role="status">
          {status}
        </p>
        {error && (
          <p className="card-download__error" role="alert">
            {error}
          </p>
        )}
        <footer className="card-download__footer">
          <button type="button" className="card-download__secondary" disabled={swapping} onClick={close}>
            Not now
          </button>
          <button
            type="button"
            className="card-download__primary"
            disabled={installing || value >= 100}
            onClick={() => void install()}
          >
            {installing ? 'Installing…' : 'Download card library'}
          </button>
        </footer>
        <p className="card-download__credit">
          Card data and imagery are provided by Scryfall. Images are cached by the system webview as they are displayed.
        </p>
      </section>
    </div>
  );
}
