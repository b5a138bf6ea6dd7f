// The Forge client's edge: polling, the one decision post, and the auto-pass timer. It owns the
// client state and tells its listener after every change; the rules it applies are pure modules.
import { TableClosedError } from '../platform/errors';
import {
  AUTO_PASS_DELAY_MS,
  autoPassDue,
  passPossible,
  shouldStop,
  type AutoPassArming,
  type AutoPassMode,
} from './autoPass';
import { readForgeView } from './readForgeView';
import type { ForgeDecision, ForgeGameView } from './types';

export const POLL_INTERVAL_MS = 400;
export const POST_FAILED_TEXT = 'Forge could not receive the action.';
/**
 * How long any screen of the match waits for an answer that moves the match on before it says that
 * the match service is not answering. A read that hangs ends after the request time-out (15 s), so
 * by then at least one read has been tried; polling goes on either way.
 */
export const NOT_ANSWERING_MS = 15_000;
/**
 * How long the match may stay at "starting" before the entrance says that Forge is taking longer
 * than usual. The service answers all along, so this bound is not restarted by its answers.
 */
export const SLOW_START_MS = 8_000;

export interface ForgeClientState {
  view: ForgeGameView;
  error: string;
  busy: boolean;
  posting: boolean;
  arming: AutoPassArming | null;
  hold: string | null;
  lastAutoPass: { tableKey: string; prompt: string } | null;
  concessionOpen: boolean;
  cardMenu: { cardId: string; cardName: string; prompt: string; tableKey: string } | null;
  combatSelection: { window: string; cardId: string } | null;
  /** True once the match has gone the bound without a usable answer, at the start or in play. */
  notAnswering: boolean;
  /** True once the match has stayed at "starting" past its bound; false again once it moves on. */
  slowStart: boolean;
  /** True while a concession is on its way. */
  conceding: boolean;
  /** True while a preview's start is on its way. */
  starting: boolean;
  /**
   * True once the way out was taken during a concession or a start: it is taken when the concession
   * is accepted; a start's answer, whichever it is, is shown here first.
   */
  leaving: boolean;
}

export interface ForgeClientDeps {
  gameId: string;
  tableKey: string;
  localId: string;
  initialStatus: ForgeGameView['status'];
  read: (gameId: string) => Promise<unknown>;
  post: (gameId: string, decision: ForgeDecision) => Promise<unknown>;
  setTimeout?: (fn: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
}

const FINAL = new Set(['finished', 'error', 'closed']);

/** One open Forge table's client; `close` ends its polling and timers. */
export class ForgeClient {
  state: ForgeClientState;
  private generation = 0;
  private run = 0;
  private readRun = 0;
  private reading = false;
  private open = false;
  private pollTimer: unknown = null;
  private passTimer: unknown = null;
  private passFor: string | null = null;
  private quietTimer: unknown = null;
  private startTimer: unknown = null;
  private exit: (() => void) | null = null;
  private readonly listeners = new Set<() => void>();
  private readonly setTimer: (fn: () => void, ms: number) => unknown;
  private readonly clearTimer: (handle: unknown) => void;

  constructor(private readonly deps: ForgeClientDeps) {
    this.state = {
      view: { status: deps.initialStatus },
      error: '',
      busy: false,
      posting: false,
      arming: null,
      hold: null,
      lastAutoPass: null,
      concessionOpen: false,
      cardMenu: null,
      combatSelection: null,
      notAnswering: false,
      slowStart: false,
      conceding: false,
      starting: false,
      leaving: false,
    };
    this.setTimer = deps.setTimeout ?? ((fn, ms) => globalThis.setTimeout(fn, ms));
    this.clearTimer = deps.clearTimeout ?? ((handle) => globalThis.clearTimeout(handle as number));
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Starts the first read at once; a client that was closed may be started again (a remounted view). */
  start(): void {
    this.open = true;
    this.run += 1;
    this.watchQuiet();
    this.watchStart();
    // A read still in flight from before the close is adopted, so there is never a second one.
    if (this.reading) this.readRun = this.run;
    else void this.readOnce();
  }

  close(): void {
    this.open = false;
    this.run += 1;
    if (this.pollTimer !== null) this.clearTimer(this.pollTimer);
    this.pollTimer = null;
    this.cancelPass();
    this.stopQuiet();
    this.stopStart();
    this.exit = null;
  }

  private stopStart(): void {
    if (this.startTimer !== null) this.clearTimer(this.startTimer);
    this.startTimer = null;
  }

  /**
   * The wait of a match that answers "starting": counted from the first such answer, whatever
   * follows while it stays so, and dropped once it moves on (or the view closes).
   */
  private watchStart(): void {
    if (this.state.view.status !== 'starting' || !this.open) return this.stopStart();
    if (this.startTimer !== null || this.state.slowStart) return;
    this.startTimer = this.setTimer(() => {
      this.startTimer = null;
      if (this.open && this.state.view.status === 'starting') this.update({ slowStart: true });
    }, SLOW_START_MS);
  }

  private stopQuiet(): void {
    if (this.quietTimer !== null) this.clearTimer(this.quietTimer);
    this.quietTimer = null;
  }

  /** Starts the bound afresh; when it ends with the match not over, says so. */
  private watchQuiet(): void {
    this.stopQuiet();
    if (FINAL.has(this.state.view.status)) return;
    this.quietTimer = this.setTimer(() => {
      this.quietTimer = null;
      if (this.open && !FINAL.has(this.state.view.status)) this.update({ notAnswering: true });
    }, NOT_ANSWERING_MS);
  }

  /**
   * An answer the match can go on with (anything but the engine still connecting) restarts the
   * bound, whether or not it was shown: a read dropped for a post in flight still proves the service
   * answers. Call it after the answer, if applied, is in the state.
   */
  private answered(view: ForgeGameView): void {
    if (view.status === 'connecting') return;
    if (FINAL.has(this.state.view.status)) this.stopQuiet();
    else this.watchQuiet();
    if (this.state.notAnswering) this.update({ notAnswering: false });
  }

  private update(patch: Partial<ForgeClientState>): void {
    const next = { ...this.state, ...patch };
    // A new prompt lapses the card menu and the combat selection.
    const prompt = next.view.prompt ?? '';
    if (next.cardMenu && (next.cardMenu.prompt !== prompt || next.cardMenu.tableKey !== this.deps.tableKey))
      next.cardMenu = null;
    if (next.combatSelection && next.combatSelection.window !== `${this.deps.gameId}:${prompt}`)
      next.combatSelection = null;
    if (next.arming && shouldStop(next.arming, next.view.status === 'playing' ? next.view : null, this.deps.localId))
      next.arming = null;
    if (next.view.status !== 'starting') next.slowStart = false;
    this.state = next;
    this.watchStart();
    this.schedulePass();
    for (const listener of this.listeners) listener();
  }

  private async readOnce(): Promise<void> {
    const generation = this.generation;
    this.readRun = this.run;
    this.reading = true;
    let final = false;
    let answerOf: unknown;
    let failure: unknown = null;
    try {
      answerOf = await this.deps.read(this.deps.gameId);
    } catch (error) {
      failure = error ?? new Error('');
    }
    this.reading = false;
    const run = this.readRun;
    try {
      if (failure !== null) throw failure;
      const answer = readForgeView(answerOf);
      if (answer && run === this.run) {
        if (generation === this.generation && !this.state.posting) {
          final = FINAL.has(answer.status);
          this.update({ view: answer });
        }
        this.answered(answer);
      }
    } catch (error) {
      if (error instanceof TableClosedError) {
        final = true;
        if (run === this.run) {
          this.update({ view: { status: 'closed' } });
          this.answered({ status: 'closed' });
        }
      }
      // Any other failure is left for the next read.
    }
    // A read of an earlier run (the view was closed meanwhile) ends its loop here.
    if (!final && run === this.run && this.state.view.status !== 'closed') {
      this.pollTimer = this.setTimer(() => {
        this.pollTimer = null;
        void this.readOnce();
      }, POLL_INTERVAL_MS);
    }
  }

  /** Posts one body; dropped while another post is in flight. */
  async send(decision: ForgeDecision): Promise<void> {
    if (this.state.posting || !this.open) return;
    const conceding = decision.type === 'decision' && decision.action === 'concede';
    const starting = decision.type === 'start';
    let accepted = false;
    this.generation += 1;
    this.update({ posting: true, busy: true, error: '', conceding, starting });
    try {
      const answer = readForgeView(await this.deps.post(this.deps.gameId, decision));
      if (!this.open) return;
      // An answer that is not a view does not show that the action was taken.
      if (!answer) throw new Error(POST_FAILED_TEXT);
      this.update({ view: answer });
      this.answered(answer);
      accepted = true;
    } catch (error) {
      if (!this.open) return;
      if (error instanceof TableClosedError) {
        this.update({ arming: null, view: { status: 'closed' } });
        this.answered({ status: 'closed' });
      } else {
        const message = error instanceof Error && error.message ? error.message : POST_FAILED_TEXT;
        this.update({ arming: null, error: message });
      }
    } finally {
      if (this.open) this.update({ posting: false, busy: false, conceding: false, starting: false, leaving: false });
    }
    // The way out taken during the concession: only an accepted concession lets the player go, so a
    // refusal (or a closed table) is read here on the match screen. One taken during a start never
    // goes by itself: a game that started runs on the services, and a refusal has its text, so
    // either is shown here and the next press goes.
    const exit = this.exit;
    this.exit = null;
    if (exit && accepted && conceding && this.open) exit();
  }

  /**
   * The way out. While a concession or a start is on its way it waits for the answer, which the
   * request's own time limit bounds; otherwise it is taken at once.
   */
  leave(exit: () => void): void {
    if (!this.state.conceding && !this.state.starting) return exit();
    this.exit = exit;
    if (!this.state.leaving) this.update({ leaving: true });
  }

  /** The one step of every choice: anything but "pass" disarms auto-pass first. */
  choose(choice: string): void {
    if (choice !== 'pass' && this.state.arming) this.update({ arming: null });
    const prompt = this.state.view.prompt ?? '';
    void this.send({ type: 'decision', prompt, action: choice });
  }

  startPreview(): void {
    void this.send({ type: 'start' });
  }

  /** Space: a manual pass, when a pass is possible. */
  passByKey(): boolean {
    if (!passPossible(this.passState())) return false;
    void this.send({ type: 'decision', prompt: this.state.view.prompt ?? '', action: 'pass' });
    return true;
  }

  holdOn(): boolean {
    return this.state.hold === this.deps.tableKey;
  }

  /** Presses an auto-pass mode: arms it, or disarms it when it is the armed one. */
  pressMode(mode: AutoPassMode): void {
    const armed = this.state.arming;
    if (armed && armed.tableKey === this.deps.tableKey && armed.mode === mode) return this.update({ arming: null });
    const view = this.state.view;
    if (view.status !== 'playing' || !view.activeSeat || this.holdOn()) return;
    this.update({ arming: { tableKey: this.deps.tableKey, mode, turn: view.turn ?? 0 } });
  }

  stopAutoPass(): void {
    this.update({ arming: null });
  }

  toggleHold(): void {
    this.update({ arming: null, hold: this.holdOn() ? null : this.deps.tableKey });
  }

  toggleConcession(): void {
    this.update({ arming: null, concessionOpen: !this.state.concessionOpen });
  }

  closeConcession(): void {
    this.update({ concessionOpen: false });
  }

  openCardMenu(cardId: string, cardName: string): void {
    this.update({ cardMenu: { cardId, cardName, prompt: this.state.view.prompt ?? '', tableKey: this.deps.tableKey } });
  }

  closeCardMenu(): void {
    this.update({ cardMenu: null });
  }

  /** Selects a combat source, or clears it when it is selected already. */
  toggleCombatSource(cardId: string): void {
    const current = this.combatSource();
    this.update({
      combatSelection:
        current === cardId ? null : { window: `${this.deps.gameId}:${this.state.view.prompt ?? ''}`, cardId },
    });
  }

  combatSource(): string | null {
    const selection = this.state.combatSelection;
    return selection && selection.window === `${this.deps.gameId}:${this.state.view.prompt ?? ''}`
      ? selection.cardId
      : null;
  }

  /** Escape: the card menu first; otherwise clear the combat source and the arming. */
  escape(): 'menu' | 'cleared' | null {
    if (this.state.cardMenu) {
      this.update({ cardMenu: null });
      return 'menu';
    }
    if (this.state.combatSelection || this.state.arming) {
      this.update({ combatSelection: null, arming: null });
      return 'cleared';
    }
    return null;
  }

  private passState() {
    return {
      view: this.state.view.status === 'playing' ? this.state.view : null,
      localId: this.deps.localId,
      tableKey: this.deps.tableKey,
      busy: this.state.busy,
      concessionOpen: this.state.concessionOpen,
      cardMenuOpen: this.state.cardMenu !== null,
      hold: this.holdOn(),
      arming: this.state.arming,
      lastAutoPass: this.state.lastAutoPass,
    };
  }

  private cancelPass(): void {
    if (this.passTimer !== null) this.clearTimer(this.passTimer);
    this.passTimer = null;
    this.passFor = null;
  }

  // Re-evaluated on every change: a due pass keeps its running timer, any change of the
  // conditions cancels it, and the last-pass record keeps a prompt from being passed twice.
  private schedulePass(): void {
    const due = this.open ? autoPassDue(this.passState()) : null;
    if (due === this.passFor && due !== null) return;
    this.cancelPass();
    if (due === null) return;
    this.passFor = due;
    this.passTimer = this.setTimer(() => {
      this.passTimer = null;
      this.passFor = null;
      if (autoPassDue(this.passState()) !== due) return;
      this.state = { ...this.state, lastAutoPass: { tableKey: this.deps.tableKey, prompt: due } };
      void this.send({ type: 'decision', prompt: due, action: 'pass', automatic: true });
    }, AUTO_PASS_DELAY_MS);
  }
}
