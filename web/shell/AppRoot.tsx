/** The application's root. It shows the product's landing frame until the shell's screens arrive. */
export function AppRoot() {
  return (
    <main className="app-root" data-testid="app-root">
      <img className="app-root__logo" src="/quillmere-logo.svg" alt="" width={52} height={52} />
      <h1 className="app-root__title">Quillmere</h1>
    </main>
  );
}
