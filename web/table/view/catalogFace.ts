import { watchCatalogCard } from '../../catalog';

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
 * The catalog entry of a card name, kept current for the view (it follows artwork changes); an
 * empty name asks nothing. Until the catalog answers, faces are drawn from the table's own data.
 */
export function useCatalogFace(name: string): CatalogFace | undefined {
  return watchCatalogCard(name) ?? undefined;
}
