import { ChevronRight } from 'lucide-react';
import type { TableState } from '../types';
import { primaryAction } from './derived';
import type { TableHandlers } from './handlers';

/** The main button of the top bar; which label it shows is decided in derived.ts. */
export function PrimaryActionButton({
  state,
  localTable,
  handlers,
}: {
  state: TableState;
  localTable: boolean;
  handlers: TableHandlers;
}) {
  const status = primaryAction(state, localTable);
  return (
    <button
      type="button"
      className="shared-center__primary"
      disabled={!status.enabled}
      title={status.title}
      onClick={() => status.action && handlers.dispatch(status.action)}
    >
      {status.label}
      <ChevronRight aria-hidden="true" className="shared-center__chevron" />
    </button>
  );
}
