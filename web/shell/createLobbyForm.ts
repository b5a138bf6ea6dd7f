import type { LobbyFormat, LobbySettings } from '../platform/records';

export const LOBBY_FORMATS = ['Commander', 'Standard', 'Modern', 'Legacy', 'Vintage', 'Pauper', 'Custom'] as const;

export const BRACKETS: ReadonlyArray<{ value: number; label: string }> = [
  { value: 1, label: '1 · Exhibition' },
  { value: 2, label: '2 · Core' },
  { value: 3, label: '3 · Upgraded' },
  { value: 4, label: '4 · Optimized' },
  { value: 5, label: '5 · cEDH' },
];

/** The create page's fields. */
export interface CreateLobbyForm {
  name: string;
  format: string;
  bracket: number;
  engine: 'forge' | 'tabletop';
  privacy: 'private' | 'public';
  maxPlayers: number;
  startingLife: number;
  password: string;
  spectatorsAllowed: boolean;
  description: string;
}

export const DEFAULT_CREATE_FORM: CreateLobbyForm = {
  name: 'Commander Night',
  format: 'Commander',
  bracket: 3,
  engine: 'forge',
  privacy: 'private',
  maxPlayers: 4,
  startingLife: 40,
  password: '',
  spectatorsAllowed: true,
  description: 'Casual Commander with friends',
};

/** Forge mode: Forge is available, the format is Commander and the engine is Forge. */
export const isForgeMode = (form: CreateLobbyForm, forgeAvailable: boolean) =>
  forgeAvailable && form.format === 'Commander' && form.engine === 'forge';

/** One field changed; choosing Commander sets the seats back to 4 and the life to 40. */
export function changeCreateForm(form: CreateLobbyForm, change: Partial<CreateLobbyForm>): CreateLobbyForm {
  const next = { ...form, ...change };
  return change.format === 'Commander' ? { ...next, maxPlayers: 4, startingLife: 40 } : next;
}

/** What the create page sends: Forge mode fixes four seats and 40 life; locally no engine. */
export function lobbySettingsOf(form: CreateLobbyForm, forgeAvailable: boolean): LobbySettings {
  const forge = isForgeMode(form, forgeAvailable);
  const settings: LobbySettings = {
    name: form.name,
    // The platform checks the word against the known formats before it is sent or stored.
    format: form.format as LobbyFormat,
    privacy: form.privacy,
    maxPlayers: forge ? 4 : form.maxPlayers,
    spectatorsAllowed: form.spectatorsAllowed,
    startingLife: forge ? 40 : Math.max(1, Math.floor(form.startingLife) || 1),
    password: form.password,
    description: form.description,
    bracket: form.bracket,
  };
  if (forgeAvailable && form.format === 'Commander') settings.engine = form.engine;
  return settings;
}
