import { useCatalogLookup, watchCatalogCard } from '../../catalog';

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

/** The catalog entry of a card name, and whether it is still asked for (its absence is then no news). */
export function useCatalogFaceLookup(name: string): { face: CatalogFace | undefined; asking: boolean } {
  const { card, asking } = useCatalogLookup(name);
  return { face: card ?? undefined, asking };
}
