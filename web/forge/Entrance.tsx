import { ENTRANCE_TEXT, NOT_ANSWERING_TEXT, SLOW_START_TEXT } from './screenTexts';

/**
 * The cover shown while the match connects and starts; at 100 it fades out and ignores the pointer.
 * While the match service is not answering, or the match is slow to start, it says so under the
 * progress; the header's back button stays the way out.
 */
export function Entrance({
  progress,
  notAnswering = false,
  leaving = '',
  slowStart = false,
}: {
  progress: 24 | 64 | 100;
  notAnswering?: boolean;
  /** What the way out taken meanwhile waits for; empty when it waits for nothing. */
  leaving?: string;
  slowStart?: boolean;
}) {
  const text = ENTRANCE_TEXT[progress];
  const quiet = notAnswering ? NOT_ANSWERING_TEXT : slowStart ? SLOW_START_TEXT : null;
  return (
    <div
      className={`forge-entrance${progress === 100 ? ' is-ready' : ''}`}
      aria-hidden={progress === 100 ? true : undefined}
    >
      <div className="forge-entrance__content">
        <p className="forge-entrance__brand">
          <img src="/quillmere-logo.svg" alt="" width={22} height={22} /> The Morvane Table
        </p>
        <h1 className="forge-entrance__title">
          Take your
          <br /> seat<span className="forge-entrance__dot">.</span>
        </h1>
        <p className="forge-entrance__status">
          {text} · {progress}%
        </p>
        <div
          className="forge-entrance__track"
          role="progressbar"
          aria-label="Match loading"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={progress}
          aria-valuetext={`${text} · ${progress}%`}
        >
          <span style={{ width: `${progress}%` }} />
        </div>
        {quiet !== null && progress !== 100 && (
          <p className="forge-entrance__quiet" role="alert">
            {quiet}
          </p>
        )}
        {leaving !== '' && progress !== 100 && (
          <p className="forge-entrance__quiet" role="status">
            {leaving}
          </p>
        )}
      </div>
    </div>
  );
}
