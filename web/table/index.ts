export * from './types';
export { seededShuffle } from './shuffle';
export { cardPalette } from './palette';
