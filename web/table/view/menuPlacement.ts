/** Width of the card and zone menus. */
export const MENU_WIDTH = 238;
/** The heights the menus are assumed to take when they are placed. */
export const CARD_MENU_HEIGHT = 440;
export const ZONE_MENU_HEIGHT = 360;

export interface MenuPlacement {
  left: number;
  top: number;
  maxHeight: number;
}

/**
 * Where a menu opened at the pointer goes: held 8 px inside the window's top left and 250 px from
 * its right edge and the assumed height from its bottom; it may grow to the room left below (at
 * least 160 px) and scrolls beyond.
 */
export function menuPlacement(
  pointerX: number,
  pointerY: number,
  windowWidth: number,
  windowHeight: number,
  assumedHeight: number,
): MenuPlacement {
  const left = Math.max(8, Math.min(pointerX, windowWidth - 250));
  const top = Math.max(8, Math.min(pointerY, windowHeight - assumedHeight));
  return { left, top, maxHeight: Math.max(160, windowHeight - top - 8) };
}
