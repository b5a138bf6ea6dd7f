/**
 * What the card catalog knows of a card name, as far as the table draws it. The table works with
 * none of it and then draws placeholder faces.
 */
export interface CatalogFace {
  imageUrl?: string | null;
  backImageUrl?: string | null;
  backName?: string | null;
  typeLine?: string | null;
  power?: string | null;
  toughness?: string | null;
  manaCost?: string | null;
  oracleText?: string | null;
}

/**
 * The catalog entry of a card name, kept current for the view. The card catalog is not wired into
 * the table yet, so every name answers nothing and faces are drawn from the table's own data.
 */
export function useCatalogFace(_name: string): CatalogFace | undefined {
  return undefined;
}
