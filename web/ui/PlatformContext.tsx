import { createContext, useContext, type ReactNode } from 'react';
import type { Platform } from '../platform/platform';
import type { KeyValueStorage } from '../platform/storage';

interface ShellServices {
  platform: Platform;
  /** The storage of the keys the shell keeps itself (running game, catalog marker). */
  storage: KeyValueStorage;
}

const ShellServicesContext = createContext<ShellServices | null>(null);

/** Hands the screens their platform and storage; the page uses the browser's, tests their own. */
export function PlatformProvider({ platform, storage, children }: ShellServices & { children: ReactNode }) {
  return <ShellServicesContext.Provider value={{ platform, storage }}>{children}</ShellServicesContext.Provider>;
}

function useShellServices(): ShellServices {
  const services = useContext(ShellServicesContext);
  if (!services) throw new Error('The shell needs a PlatformProvider');
  return services;
}

/** The platform of the surrounding provider. */
export const usePlatform = (): Platform => useShellServices().platform;

/** The storage of the surrounding provider. */
export const useShellStorage = (): KeyValueStorage => useShellServices().storage;
