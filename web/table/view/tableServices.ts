/** The online-services calls the end of a table makes; the page hands in the platform's, tests hand in fakes. */
export interface TableServices {
  /** The application runs against the online services. */
  online: boolean;
  completeGame(gameId: string, winnerUserId: string): Promise<unknown>;
  awardHonor(gameId: string, targetUserId: string): Promise<unknown>;
  fetchForgeView(gameId: string): Promise<unknown>;
}
