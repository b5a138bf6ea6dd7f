export { createDraft, applyDraftAction, draftViewFor, BASIC_LANDS } from './draftEngine';
export { seedBracketRound } from './bracket';
export { CUBE_LIST, loadCubeList, type CubeList } from './cubeList';
export type * from './types';
