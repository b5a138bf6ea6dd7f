import { useEffect } from 'react';
import { usePlatform } from '../ui/PlatformContext';
import type { Notify } from './Toast';

/** Shows the platform's own notices (damaged data that could not be backed up) as toasts while mounted. */
export function usePlatformNotices(notify: Notify): void {
  const platform = usePlatform();
  useEffect(() => platform.notices.listen((text) => notify(text, 'error')), [platform, notify]);
}
