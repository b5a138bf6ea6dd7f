import type { PlatformEnvironment } from './environment';
import { localPlatform } from './localPlatform';
import { noticeBoard } from './notices';
import { onlinePlatform } from './onlinePlatform';
import type { Platform } from './platform';
import { createServiceRequest } from './serviceRequest';
import { servicePaths } from './servicePaths';
import { UNKEPT_DAMAGE_TEXT } from './storage';

/** The platform for one environment: online when it has a service base, local without one. */
export function createPlatform(given: PlatformEnvironment): Platform {
  // Damaged data that could be kept nowhere is told to the user once, by whichever screen listens.
  const notices = noticeBoard();
  const env: PlatformEnvironment = {
    ...given,
    reportUnkeptDamage: () => {
      given.reportUnkeptDamage?.();
      notices.post(UNKEPT_DAMAGE_TEXT);
    },
  };
  const serviceRequest = createServiceRequest(env);
  const core = { env, notices, serviceRequest, api: servicePaths(serviceRequest) };
  return env.base !== '' ? onlinePlatform(core) : localPlatform(core);
}
