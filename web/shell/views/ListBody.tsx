import type { ReactNode } from 'react';
import { staleText, type ListState } from '../../shared/listState';
import { EmptyNote } from './Headings';
import '../screens.css';

interface Props<T> {
  list: ListState<T>;
  /** The "nothing here" sentence, said only of a list known to be empty. */
  empty: ReactNode;
  /** The page's loading word while it asks; nothing without one. */
  asking?: ReactNode;
  /** Said after a failure that carries no text of its own. */
  unavailable?: string;
  /** Offered beside a failure where the page can ask again on demand. */
  onRetry?: () => void;
  children: (items: T[]) => ReactNode;
}

/**
 * A list as far as the page knows it: its items, its empty note, its failure, or the wait for it.
 * Items whose latest refresh failed are followed by a line that says so; it sits after them, so
 * that nothing the pointer is on moves when it comes and goes.
 */
export function ListBody<T>({ list, empty, asking = null, unavailable, onRetry, children }: Props<T>) {
  if (list.status === 'asking') return asking;
  if (list.status === 'failed')
    return (
      <div className="inline-alert" role="alert">
        <span>{list.error.message || unavailable || 'This list could not be loaded.'}</span>
        {onRetry && (
          <button type="button" className="qm-button" onClick={onRetry}>
            Retry
          </button>
        )}
      </div>
    );
  const body = list.items.length === 0 ? <EmptyNote>{empty}</EmptyNote> : children(list.items);
  const stale = staleText(list, unavailable);
  if (!stale) return body;
  return (
    <>
      {body}
      <p className="list-stale" role="status">
        {stale}
      </p>
    </>
  );
}
