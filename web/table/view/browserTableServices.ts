import { awardHonor, completeGame, fetchForgeView, isOnline } from '../../platform';
import type { TableServices } from './tableServices';

/** The page's own end-of-table calls: the platform's, in the mode the page was built for. */
export function browserTableServices(): TableServices {
  return { online: isOnline, completeGame, awardHonor, fetchForgeView };
}
