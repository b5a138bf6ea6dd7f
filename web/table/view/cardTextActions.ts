// Quick actions read from a card's rules text. They are suggestions the player confirms with a
// click; nothing here resolves an effect on its own.

export type CardTextActionKind = 'token' | 'draw' | 'mill' | 'life' | 'counter';

export interface CardTextAction {
  key: string;
  kind: CardTextActionKind;
  label: string;
  name?: string;
  count?: number;
  power?: number | null;
  toughness?: number | null;
  amount?: number;
}

export const KNOWN_TOKEN_NAMES = [
  'Treasure',
  'Blood',
  'Clue',
  'Food',
  'Map',
  'Powerstone',
  'Gold',
  'Junk',
  'Shard',
  'Incubator',
  'Zombie Army',
  'Phyrexian Mite',
  'Eldrazi Spawn',
  'Eldrazi Scion',
  'Thopter',
  'Servo',
  'Construct',
  'Soldier',
  'Spirit',
  'Zombie',
  'Goblin',
  'Saproling',
  'Beast',
  'Bird',
] as const;

const WORD_VALUES: Record<string, number> = { a: 1, an: 1, one: 1, two: 2, three: 3, four: 4, five: 5, x: 1 };
const NUMBER_WORD = String.raw`\d+|an|a|one|two|three|four|five|x`;
const SMALL_NUMBER = String.raw`\d+|one|two|three|four|five`;
const DESCRIPTIVE = new Set([
  'tapped',
  'attacking',
  'colorless',
  'white',
  'blue',
  'black',
  'red',
  'green',
  'legendary',
  'artifact',
  'enchantment',
  'creature',
]);

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** The value of a number word: digits (where "0" counts as 1) or a word. */
function numberValue(word: string): number {
  if (/^\d+$/.test(word)) return Number(word) || 1;
  return WORD_VALUES[word.toLowerCase()] ?? 1;
}

const hasWord = (text: string, word: string) => new RegExp(`\\b${word}\\b`, 'i').test(text);

function tokenLabel(count: number, name: string, isX: boolean, pt: string): string {
  const amount = isX ? 'X ' : count > 1 ? `${count} ` : 'a ';
  return `Create ${amount}${pt}${name} token${count > 1 ? 's' : ''}`;
}

/** Token actions of one sentence that creates tokens: known names first, then described tokens. */
function tokenActions(sentence: string): CardTextAction[] {
  const found: CardTextAction[] = [];
  for (const name of KNOWN_TOKEN_NAMES) {
    const match = new RegExp(`\\b(${NUMBER_WORD})\\s+(?:tapped\\s+)?${escape(name)}\\s+tokens?\\b`, 'i').exec(sentence);
    if (!match) continue;
    const count = numberValue(match[1]);
    found.push({
      key: `token:${name}:${count}`,
      kind: 'token',
      label: tokenLabel(count, name, match[1].toLowerCase() === 'x', ''),
      name,
      count,
      power: null,
      toughness: null,
    });
  }
  const described = new RegExp(`\\b(${NUMBER_WORD})\\b((?:\\s+[^\\s,;]+)*?)\\s+tokens?\\b`, 'gi');
  for (const match of sentence.matchAll(described)) {
    const count = numberValue(match[1]);
    const words = match[2];
    const pt = /(\d+)\s*\/\s*(\d+)/.exec(words);
    const stripped = (pt ? words.replace(pt[0], ' ') : words)
      .split(/\s+/)
      .filter((word) => word !== '' && !DESCRIPTIVE.has(word.toLowerCase()))
      .join(' ');
    const known = KNOWN_TOKEN_NAMES.find((name) => new RegExp(`\\b${escape(name)}\\b`, 'i').test(words));
    const name = known ?? stripped;
    if (name === '' || hasWord(name, 'copy')) continue;
    const power = pt ? Number(pt[1]) : null;
    const toughness = pt ? Number(pt[2]) : null;
    found.push({
      key: `token:${name}:${count}`,
      kind: 'token',
      label: tokenLabel(count, name, false, pt ? `${power}/${toughness} ` : ''),
      name,
      count,
      power,
      toughness,
    });
  }
  return found;
}

/** The quick actions a rules text suggests, in the order found, each key once (the first wins). */
export function suggestCardTextActions(rulesText: string): CardTextAction[] {
  const text = rulesText.replace(/\([^)]*\)/g, '');
  const found: CardTextAction[] = [];
  for (const raw of text.split(/[.\r\n]/)) {
    const sentence = raw.trim();
    if (sentence === '') continue;
    if (hasWord(sentence, 'investigate')) {
      found.push({
        key: 'token:Clue:1',
        kind: 'token',
        label: 'Investigate — create a Clue',
        name: 'Clue',
        count: 1,
        power: null,
        toughness: null,
      });
    }
    if (hasWord(sentence, 'creates?')) found.push(...tokenActions(sentence));
  }
  for (const match of text.matchAll(new RegExp(`\\bdraw\\s+(a|${SMALL_NUMBER})\\s+cards?\\b`, 'gi'))) {
    const count = numberValue(match[1]);
    found.push({ key: `draw:${count}`, kind: 'draw', label: `Draw ${count} card${count === 1 ? '' : 's'}`, count });
  }
  for (const match of text.matchAll(new RegExp(`\\b(?:you\\s+)?mill\\s+(${SMALL_NUMBER})\\s+cards?\\b`, 'gi'))) {
    const count = numberValue(match[1]);
    found.push({ key: `mill:${count}`, kind: 'mill', label: `Mill yourself ${count}`, count });
  }
  for (const match of text.matchAll(new RegExp(`\\byou\\s+gain\\s+(${SMALL_NUMBER})\\s+life\\b`, 'gi'))) {
    const amount = numberValue(match[1]);
    found.push({ key: `life:${amount}`, kind: 'life', label: `Gain ${amount} life`, amount });
  }
  if (text.toLowerCase().includes('+1/+1 counter')) {
    found.push({ key: 'counter:+1', kind: 'counter', label: 'Add a +1/+1 counter' });
  }
  const seen = new Set<string>();
  return found.filter((action) => !seen.has(action.key) && (seen.add(action.key), true));
}
