import type { ReactNode } from 'react';

/** Stands in for a screen that is not built yet. */
export function PagePlaceholder({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <section className="page-placeholder" aria-label={title}>
      <h1 className="page-placeholder__title">{title}</h1>
      <p className="page-placeholder__text">This screen is not available in this version yet.</p>
      {children}
    </section>
  );
}
