/** Turns a chosen picture into the stored avatar: its largest centred square as a 256 x 256 JPEG. */

export const PHOTO_SIDE = 256;
export const PHOTO_QUALITY = 0.86;

/** The largest centred square of a picture: side and top-left corner. */
export function centreSquare(width: number, height: number): { side: number; x: number; y: number } {
  const side = Math.min(width, height);
  return { side, x: Math.floor((width - side) / 2), y: Math.floor((height - side) / 2) };
}

/** A decoded picture that can be drawn once and then released. */
export interface DecodedPicture {
  source: CanvasImageSource;
  width: number;
  height: number;
  release(): void;
}

export interface PhotoTools {
  /** Decodes encoded bytes; rejects when they are no picture it can read. */
  decode(bytes: Blob): Promise<DecodedPicture>;
  /** Draws the square of the picture onto a 256 x 256 surface and encodes it as a JPEG data address. */
  encode(picture: DecodedPicture, square: { side: number; x: number; y: number }): string;
}

/**
 * Reads, decodes, crops and encodes a chosen file. Only one decoded copy of the picture is held at
 * a time, and it is released as soon as the small square is drawn.
 */
export async function reducePhoto(file: Blob, tools: PhotoTools = browserPhotoTools()): Promise<string> {
  if (!String(file.type ?? '').startsWith('image/')) throw new Error('Choose an image file.');
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    throw new Error('Could not read the image.');
  }
  let picture: DecodedPicture;
  try {
    picture = await tools.decode(new Blob([bytes], { type: file.type }));
    if (!(picture.width > 0 && picture.height > 0)) throw new Error('empty');
  } catch {
    throw new Error('This image format is not supported.');
  }
  try {
    return tools.encode(picture, centreSquare(picture.width, picture.height));
  } finally {
    picture.release();
  }
}

/** The web view's decoder (an image bitmap, or an image element where bitmaps are missing) and one small canvas. */
export function browserPhotoTools(): PhotoTools {
  return {
    async decode(bytes) {
      if (typeof createImageBitmap === 'function') {
        const bitmap = await createImageBitmap(bytes);
        return { source: bitmap, width: bitmap.width, height: bitmap.height, release: () => bitmap.close() };
      }
      const url = URL.createObjectURL(bytes);
      try {
        const image = new Image();
        image.src = url;
        await image.decode();
        return {
          source: image,
          width: image.naturalWidth,
          height: image.naturalHeight,
          release: () => image.removeAttribute('src'),
        };
      } finally {
        URL.revokeObjectURL(url);
      }
    },
    encode(picture, square) {
      const canvas = document.createElement('canvas');
      canvas.width = PHOTO_SIDE;
      canvas.height = PHOTO_SIDE;
      const context = canvas.getContext('2d');
      if (!context) throw new Error('This image format is not supported.');
      context.imageSmoothingQuality = 'high';
      context.drawImage(picture.source, square.x, square.y, square.side, square.side, 0, 0, PHOTO_SIDE, PHOTO_SIDE);
      return canvas.toDataURL('image/jpeg', PHOTO_QUALITY);
    },
  };
}
