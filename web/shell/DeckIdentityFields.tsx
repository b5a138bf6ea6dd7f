interface Props {
  name: string;
  commander: string;
  onName: (name: string) => void;
  onCommander: (commander: string) => void;
  /** An example commander shown while the field is empty. */
  commanderPlaceholder?: string;
}

/** The deck name and commander inputs, of the deck import and of the deck editor. */
export function DeckIdentityFields({ name, commander, onName, onCommander, commanderPlaceholder }: Props) {
  return (
    <>
      <label className="form-field">
        Deck name
        <input value={name} onChange={(e) => onName(e.target.value)} />
      </label>
      <label className="form-field">
        Commander
        <input value={commander} placeholder={commanderPlaceholder} onChange={(e) => onCommander(e.target.value)} />
      </label>
    </>
  );
}
