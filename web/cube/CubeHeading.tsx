import { CUBE_LIST } from '../draft/cubeList';

/** The page's heading with the link to the cube list's source page, which opens in the desktop's browser. */
export function CubeHeading() {
  return (
    <header className="cube-heading">
      <div>
        <p className="cube-heading__kicker">Draft → build → duel</p>
        <h1 className="cube-heading__title">Vintage Cube</h1>
        <p className="cube-heading__text">Three packs. Forty-card decks. One champion.</p>
      </div>
      <a className="cube-heading__source" href={CUBE_LIST.source} target="_blank" rel="noreferrer">
        <span>MTGO · {CUBE_LIST.cards.length} cards</span>
        <small>Effective {CUBE_LIST.effectiveDate}</small>
      </a>
    </header>
  );
}
