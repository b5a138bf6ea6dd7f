import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './shell/AppRoot';
import { splashShown } from './shell/bootSplash';
import { installTitleTooltips } from './ui/titleTooltips';
import './styles.css';
import './shell/shell.css';

const element = document.getElementById('root');
if (element) {
  installTitleTooltips(document);
  // The boot splash first: rendering takes the page's thread before the window has shown anything.
  void splashShown().then(() =>
    createRoot(element).render(
      <StrictMode>
        <AppRoot />
      </StrictMode>,
    ),
  );
}
