import { Maximize, Minimize } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { queryFullscreen, toggleFullscreen, type FullscreenEnvironment } from '../platform/fullscreen';

/**
 * Enters and leaves fullscreen: the window's own when the desktop shell answers, the document's
 * otherwise. F11 anywhere in the window toggles it too.
 */
export function FullscreenButton({ environment }: { environment?: () => FullscreenEnvironment }) {
  const [fullscreen, setFullscreen] = useState(false);
  const live = useRef(true);
  const env = useCallback(() => environment?.(), [environment]);

  const toggle = useCallback(() => {
    void toggleFullscreen(env()).then((next) => {
      if (live.current) setFullscreen(next);
    });
  }, [env]);

  useEffect(() => {
    live.current = true;
    void queryFullscreen(env()).then((value) => {
      if (live.current) setFullscreen(value);
    });
    const onChange = () => setFullscreen(document.fullscreenElement !== null);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'F11') return;
      event.preventDefault();
      toggle();
    };
    document.addEventListener('fullscreenchange', onChange);
    window.addEventListener('keydown', onKey);
    return () => {
      live.current = false;
      document.removeEventListener('fullscreenchange', onChange);
      window.removeEventListener('keydown', onKey);
    };
  }, [env, toggle]);

  const label = fullscreen ? 'Exit fullscreen' : 'Enter fullscreen';
  return (
    <button type="button" className="fullscreen-button" title={label} aria-label={label} onClick={toggle}>
      {fullscreen ? <Minimize size={18} aria-hidden="true" /> : <Maximize size={18} aria-hidden="true" />}
    </button>
  );
}
