import { createPlatform } from '../createPlatform';
import type { Platform } from '../platform';
import type { UserProfile } from '../records';
import { fakeEnvironment } from './fakeEnvironment';
import { startFakeServices, type FakeServices } from './fakeServices';

export type Mode = 'local' | 'online';
export const MODES: Mode[] = ['local', 'online'];

const PASSWORD = 'password1';

/**
 * Several people using the platform in one mode. Locally they share one device and store, so each
 * signs in before acting; online each has their own storage and token against the fake services.
 */
export async function playground(mode: Mode) {
  const services: FakeServices | undefined = mode === 'online' ? await startFakeServices() : undefined;
  const device = fakeEnvironment();
  const shared = createPlatform(device.env);
  const people = new Map<string, { platform: Platform; user: UserProfile }>();

  async function register(name: string): Promise<UserProfile> {
    const platform = services
      ? createPlatform(fakeEnvironment({ base: services.base, fetch: (url, init) => globalThis.fetch(url, init) }).env)
      : shared;
    const user = await platform.registerAccount(
      `${name}@example.com`,
      name,
      name[0].toUpperCase() + name.slice(1),
      PASSWORD,
    );
    people.set(name, { platform, user });
    return user;
  }

  /** The platform as this person uses it, signed in. */
  async function as(name: string): Promise<Platform> {
    const person = people.get(name)!;
    if (!services) await person.platform.signIn(name, PASSWORD);
    return person.platform;
  }

  return { mode, services, device, register, as, close: async () => services?.close() };
}
