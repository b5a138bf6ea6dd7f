import { VINTAGE_CUBE_LIST_DATA } from './vintageCubeList.data';

/** A card list a draft is dealt from. */
export interface CubeList {
  name: string;
  source: string;
  effectiveDate: string;
  checkedAt: string;
  cards: readonly string[];
}

/** Reads a stored list; its names are kept as one text joined by ".". */
export function loadCubeList(data: {
  name: string;
  source: string;
  effectiveDate: string;
  checkedAt: string;
  cards: string;
}): CubeList {
  return {
    name: data.name,
    source: data.source,
    effectiveDate: data.effectiveDate,
    checkedAt: data.checkedAt,
    cards: data.cards.split('.'),
  };
}

/** The built-in list that local drafts use. */
export const CUBE_LIST: CubeList = loadCubeList(VINTAGE_CUBE_LIST_DATA);
