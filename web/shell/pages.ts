import { Crown, DoorOpen, House, LibraryBig, Settings, Trophy, Users, type LucideIcon } from 'lucide-react';

export type PageId = 'home' | 'friends' | 'lobbies' | 'decks' | 'profile' | 'create' | 'cube' | 'league';

/** The title each page shows in the top bar. */
export const PAGE_TITLES: Record<PageId, string> = {
  home: 'Play',
  friends: 'Friends',
  lobbies: 'Lobbies',
  decks: 'Decks',
  cube: 'Vintage Cube',
  league: 'League',
  profile: 'Profile & Settings',
  create: 'Create lobby',
};

export interface NavigationEntry {
  page: PageId;
  label: string;
  icon: LucideIcon;
}

/** The sidebar's entries in order; `create` has none. */
export const NAVIGATION: readonly NavigationEntry[] = [
  { page: 'home', label: 'Home', icon: House },
  { page: 'friends', label: 'Friends', icon: Users },
  { page: 'lobbies', label: 'Lobbies', icon: DoorOpen },
  { page: 'decks', label: 'Decks', icon: LibraryBig },
  { page: 'cube', label: 'Vintage Cube', icon: Trophy },
  { page: 'league', label: 'League', icon: Crown },
  { page: 'profile', label: 'Profile & Settings', icon: Settings },
];

/** Whether a navigation entry is marked on a page: "Lobbies" is also marked while creating one. */
export const isEntryCurrent = (entry: PageId, page: PageId) =>
  entry === page || (entry === 'lobbies' && page === 'create');
