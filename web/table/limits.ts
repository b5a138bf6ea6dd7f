// Every client replays every player's actions, so what one player adds to a table costs all of
// them memory and time on each later action. These limits sit far above anything a real game
// reaches; an action past them is refused (the same state), and texts are kept to what the
// table's views can show.

/** Cards of all kinds: four 100-card libraries leave room for some 1,600 tokens and copies. */
export const MAX_TABLE_CARDS = 2_000;
/** Named counters on one card. */
export const MAX_NAMED_COUNTERS = 32;
/** Arrows on the table at once. */
export const MAX_ARROWS = 256;
/** Items waiting on the resolution stack. */
export const MAX_STACK_ITEMS = 200;

/** The longest printed costs take a few dozen characters, split cards' both halves included. */
export const MAX_MANA_COST_LENGTH = 100;
/** Ids a client makes up: token id prefixes, copy ids and arrow ids. */
export const MAX_ID_LENGTH = 100;
/** Longer than the longest printed card name. */
export const MAX_CARD_NAME_LENGTH = 200;
export const MAX_COUNTER_NAME_LENGTH = 40;
export const MAX_ANNOTATION_LENGTH = 500;
/** An image address of the card services is well under a few hundred characters. */
export const MAX_ARTWORK_URL_LENGTH = 2_048;

/** A mana cost a real card can have; longer text from a peer or a deck is not a cost. */
export const isPlausibleManaCost = (cost: string) => cost.length <= MAX_MANA_COST_LENGTH;
