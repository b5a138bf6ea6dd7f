/** One reader per record kind: what the services, the local store and peers hand over is read here first. */
export * from './fields';
export * from './users';
export * from './lobbies';
export * from './social';
export * from './drafts';
export * from './answers';
