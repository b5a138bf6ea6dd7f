export { ForgeTable, type ForgeTableProps } from './ForgeTable';
export type { ForgeDecision, ForgeGameView, ForgeMode, ForgeTableSeat } from './types';
