import { Component, Fragment, useId, type ErrorInfo, type ReactNode } from 'react';
import { faultForced } from './testFaults';
import './screenBoundary.css';

/** The way out of a screen that could not be shown: home, or the screen's own back action. */
export interface ScreenWayBack {
  label: string;
  onBack(): void;
}

export interface ScreenBoundaryProps {
  /** Names the screen in the console and for the test builds' fault hook ("decks", "table"). */
  screen: string;
  /** The screen's title, shown above the notice. */
  title: string;
  back?: ScreenWayBack;
  /** "window" for a screen that fills the window, "page" for one inside the shell's page area. */
  frame?: 'window' | 'page';
  /** Told of each fault caught, before the notice shows: a screen may open differently after one. */
  onFault?(error: unknown): void;
  children?: ReactNode;
}

interface State {
  failed: boolean;
  /** Counts reloads: a new value remounts the screen from scratch. */
  generation: number;
}

/**
 * Catches a fault while a screen renders, so the rest of the window stays: the screen is replaced
 * by a notice with a reload and, where there is one, a way back; the error goes to the console.
 */
export class ScreenBoundary extends Component<ScreenBoundaryProps, State> {
  state: State = { failed: false, generation: 0 };

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error(`The ${this.props.screen} screen could not be shown.`, error, info.componentStack ?? '');
    this.props.onFault?.(error);
  }

  private reload = () => this.setState(({ generation }) => ({ failed: false, generation: generation + 1 }));

  render() {
    const { screen, title, back, frame = 'page', children } = this.props;
    if (this.state.failed) return <ScreenFault title={title} back={back} frame={frame} onReload={this.reload} />;
    return (
      <Fragment key={this.state.generation}>
        <FaultProbe screen={screen} />
        {children}
      </Fragment>
    );
  }
}

/** Throws while rendering when a test build asked this screen to fail; renders nothing otherwise. */
function FaultProbe({ screen }: { screen: string }) {
  if (faultForced(screen)) throw new Error(`Fault forced in the ${screen} screen by a test.`);
  return null;
}

interface FaultProps {
  title: string;
  back?: ScreenWayBack;
  frame: 'window' | 'page';
  onReload(): void;
}

/** The notice in place of a screen that failed. */
export function ScreenFault({ title, back, frame, onReload }: FaultProps) {
  const headingId = useId();
  const panel = (
    <section className={`screen-fault screen-fault--${frame}`} aria-labelledby={headingId}>
      <p className="screen-fault__kicker">{title}</p>
      <h1 className="screen-fault__title" id={headingId}>
        This screen could not be shown.
      </h1>
      <p className="screen-fault__text" role="alert">
        Something went wrong while drawing it. Reload the screen to try again.
      </p>
      <div className="screen-fault__actions">
        <button type="button" className="screen-fault__action screen-fault__action--primary" onClick={onReload}>
          Reload screen
        </button>
        {back && (
          <button type="button" className="screen-fault__action" onClick={back.onBack}>
            {back.label}
          </button>
        )}
      </div>
    </section>
  );
  return frame === 'window' ? <div className="screen-fault-frame">{panel}</div> : panel;
}
