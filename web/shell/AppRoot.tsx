import { useEffect, useState } from 'react';
import { CardDownloadModal, isCatalogInstalled } from '../catalog';

/** The application's root. It shows the product's landing frame until the shell's screens arrive,
 *  and offers the card library once per start while none is installed. */
export function AppRoot() {
  const [offerCatalog, setOfferCatalog] = useState(false);
  useEffect(() => {
    let live = true;
    void isCatalogInstalled().then((installed) => live && setOfferCatalog(!installed));
    return () => {
      live = false;
    };
  }, []);
  return (
    <main className="app-root" data-testid="app-root">
      <img className="app-root__logo" src="/quillmere-logo.svg" alt="" width={52} height={52} />
      <h1 className="app-root__title">Quillmere</h1>
      {offerCatalog && <CardDownloadModal onClose={() => setOfferCatalog(false)} onComplete={() => setOfferCatalog(false)} />}
    </main>
  );
}
