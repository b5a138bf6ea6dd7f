import { useEffect } from 'react';
import { usePlatform } from '../ui/PlatformContext';

/** Shows the platform's own notices (damaged data that could not be backed up) as toasts while mounted. */
export function usePlatformNotices(notify: (text: string) => void): void {
  const platform = usePlatform();
  useEffect(() => platform.notices.listen(notify), [platform, notify]);
}
