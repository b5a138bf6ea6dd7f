/**
 * What the card catalog knows of a card name, as far as the table draws it. The table works with
 * none of it and then draws placeholder faces.
 */
export interface CatalogFace {
  imageUrl?: string | null;
  otherFaceImageUrl?: string | null;
  otherFaceName?: string;
  typeLine?: string | null;
  power?: string | null;
  toughness?: string | null;
  manaCost?: string | null;
  oracleText?: string | null;
}

/**
 * The catalog entry of a card name, kept current for the view. The card catalog is not wired into
 * the table yet, so every name answers nothing and faces are drawn from the table's own data; the
 * fields above carry the catalog record's own names, so its watcher can answer here as it is.
 */
export function useCatalogFace(_name: string): CatalogFace | undefined {
  return undefined;
}
