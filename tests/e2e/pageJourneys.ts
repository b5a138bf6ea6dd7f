// Page journeys, written once against PageDriver and run in Chromium (journeys.chromium.e2e.test.ts)
// and in the real window (journeys.window.e2e.test.ts). A journey that needs the desktop shell's
// bridge is marked for the window only.
import { expect } from 'vitest';
import type { ShellInterface } from '../../web/platform/native';
import { hostileLobbyJourney } from './hostileLobbyJourney';
import type { PageDriver, PageHost } from './pageDriver';
import { summarizePng } from './png';

export interface Journey {
  name: string;
  /** Where it runs; both by default. */
  only?: PageHost;
  run(page: PageDriver): Promise<void>;
}

/**
 * Opens the application and closes the card-library offer that a first start shows over every
 * screen, leaving the sign-in screen.
 */
export async function openApp(page: PageDriver): Promise<void> {
  await page.goto('/');
  await page.click('.card-download__close');
  await page.waitFor('.quil-auth');
}

/** From a first start: registers Ann and waits for the shell. */
export async function registerAnn(page: PageDriver): Promise<void> {
  await openApp(page);
  await page.click('.quil-auth__tabs button:nth-child(2)');
  await page.type('input[autocomplete="email"]', 'ann@example.com');
  await page.type('input[autocomplete="username"]', 'ann');
  await page.type('input[autocomplete="nickname"]', 'Ann Lee');
  await page.type('input[autocomplete="new-password"]', 'password1');
  await page.click('.quil-auth__submit');
  await page.waitFor('nav[aria-label="Quillmere navigation"]');
}

export const journeys: Journey[] = [
  {
    name: 'the landing page loads from the app origin and renders the application',
    run: async (page) => {
      await openApp(page);
      expect(await page.url()).toBe(`${page.origin}/`);
      expect(await page.title()).toBe('Quillmere');
      expect(await page.evaluate(() => document.querySelector('.quil-auth__headline')?.textContent, null)).toBe(
        'Every game starts with a seat.',
      );
      // The module script ran in a secure context: storage, crypto and UUIDs need one.
      expect(await page.evaluate(() => ({ secure: isSecureContext, uuid: typeof crypto.randomUUID }), null)).toEqual({
        secure: true,
        uuid: 'function',
      });
    },
  },
  {
    name: 'a click and typed text reach the page as real input',
    run: async (page) => {
      await openApp(page);
      // A small form of the journey's own, so that what arrives can be recorded exactly.
      await page.evaluate(() => {
        const form = document.createElement('form');
        form.dataset.testid = 'e2e-form';
        form.innerHTML = '<input name="line" aria-label="line"><button type="button">Send</button><output></output>';
        const output = form.querySelector('output')!;
        const seen: string[] = [];
        form.querySelector('button')!.addEventListener('click', (event) => {
          seen.push(`click:${event.isTrusted}`);
          output.textContent = seen.join(' ');
        });
        form.querySelector('input')!.addEventListener('input', (event) => {
          seen.push(`input:${event.isTrusted}:${(event.target as HTMLInputElement).value}`);
        });
        document.body.append(form);
      }, null);

      await page.type('[data-testid="e2e-form"] input', 'Qm7');
      await page.click('[data-testid="e2e-form"] button');
      // Trusted events, one per key, then the click: what the user's hand would produce.
      expect(await page.text('[data-testid="e2e-form"] output')).toBe(
        'input:true:Q input:true:Qm input:true:Qm7 click:true',
      );
      expect(await page.evaluate(() => document.querySelector<HTMLInputElement>('[name="line"]')!.value, null)).toBe(
        'Qm7',
      );
    },
  },
  {
    name: 'a screenshot of the viewport shows the painted page',
    run: async (page) => {
      await openApp(page);
      // Painted, not just loaded: fonts and images ready, then two frames for the compositor.
      await page.evaluate(async () => {
        await document.fonts.ready;
        await Promise.all([...document.images].map((image) => image.decode().catch(() => undefined)));
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      }, null);
      const image = summarizePng(await page.screenshot());
      expect({ width: image.width, height: image.height }).toEqual({ width: 1600, height: 1000 });
      expect(image.colours, 'the page looks blank').toBeGreaterThan(16);
    },
  },
  {
    name: 'invoke reaches the window commands and their refusals through the bridge',
    only: 'window',
    run: async (page) => {
      await page.goto('/');
      const call = (input: { cmd: string; args: Record<string, unknown> }) =>
        page.evaluate(async ({ cmd, args }) => {
          try {
            return { ok: await window.__QUILLMERE__!.invoke(cmd, args) };
          } catch (error) {
            return { error: error instanceof Error ? error.message : String(error) };
          }
        }, input);
      expect(await page.evaluate(() => window.__QUILLMERE__?.windowLabel, null)).toBe('main');
      expect(await call({ cmd: 'plugin:window|is_fullscreen', args: { label: 'main' } })).toEqual({ ok: false });
      expect(await call({ cmd: 'plugin:window|close', args: { label: 'main' } })).toEqual({
        error: 'Command plugin:window|close not allowed by ACL',
      });
      expect(await call({ cmd: 'no_such_command', args: {} })).toEqual({ error: 'Command no_such_command not found' });
    },
  },
  {
    name: 'the window goes fullscreen and back through the bridge',
    only: 'window',
    run: async (page) => {
      await page.goto('/');
      // Sets the state, then waits until the viewport has the wanted size: the window manager applies
      // it after the command has answered.
      const fullscreen = (value: boolean) =>
        page.evaluate(async (on) => {
          const shell = window.__QUILLMERE__!;
          const [width, height] = on ? [screen.width, screen.height] : [1600, 1000];
          const resized = new Promise<void>((resolve) => {
            const check = () => {
              if (innerWidth !== width || innerHeight !== height) return;
              removeEventListener('resize', check);
              resolve();
            };
            addEventListener('resize', check);
            check();
          });
          await shell.invoke('plugin:window|set_fullscreen', { label: shell.windowLabel, value: on });
          await resized;
          const query = await shell.invoke('plugin:window|is_fullscreen', { label: shell.windowLabel });
          return { query, viewport: [innerWidth, innerHeight] };
        }, value);
      const screenSize = await page.evaluate(() => [screen.width, screen.height], null);
      expect(await fullscreen(true)).toEqual({ query: true, viewport: screenSize });
      expect(await fullscreen(false)).toEqual({ query: false, viewport: [1600, 1000] });
    },
  },
  hostileLobbyJourney,
];
