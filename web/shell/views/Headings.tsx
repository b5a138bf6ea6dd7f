import { ArrowRight } from 'lucide-react';
import type { ReactNode } from 'react';

/** A page's heading: kicker, title and a line of text. */
export function PageHeading({ kicker, title, text }: { kicker: string; title: string; text: string }) {
  return (
    <header className="page-heading">
      <p className="page-heading__kicker">{kicker}</p>
      <h1 className="page-heading__title">{title}</h1>
      <p className="page-heading__text">{text}</p>
    </header>
  );
}

/** A section's bold title with a note or a link button on the right. */
export function SectionTitle({
  title,
  note,
  link,
}: {
  title: string;
  note?: ReactNode;
  link?: { text: string; onClick: () => void };
}) {
  return (
    <div className="section-title">
      <h2 className="section-title__title">{title}</h2>
      {link ? (
        <button type="button" className="section-title__link" onClick={link.onClick}>
          {link.text} <ArrowRight size={14} aria-hidden="true" />
        </button>
      ) : (
        note !== undefined && <span className="section-title__note">{note}</span>
      )}
    </div>
  );
}

/** A short centred text in place of an empty list. */
export function EmptyNote({ children }: { children: ReactNode }) {
  return <p className="empty-note">{children}</p>;
}
