import { describe, expect, it, vi } from 'vitest';
import { centreSquare, reducePhoto, type PhotoTools } from './reducePhoto';

describe('centreSquare', () => {
  it.each([
    { width: 400, height: 300, square: { side: 300, x: 50, y: 0 } },
    { width: 300, height: 400, square: { side: 300, x: 0, y: 50 } },
    { width: 256, height: 256, square: { side: 256, x: 0, y: 0 } },
    { width: 5, height: 2, square: { side: 2, x: 1, y: 0 } },
  ])('$width x $height', ({ width, height, square }) => {
    expect(centreSquare(width, height)).toEqual(square);
  });
});

describe('reducePhoto', () => {
  const release = vi.fn();
  const tools = (width: number, height: number): PhotoTools => ({
    decode: async () => ({ source: {} as CanvasImageSource, width, height, release }),
    encode: (_picture, square) => `data:image/jpeg;square=${square.side},${square.x},${square.y}`,
  });

  it('encodes the centred square and releases the decoded picture', async () => {
    release.mockClear();
    const file = new Blob(['x'], { type: 'image/png' });
    expect(await reducePhoto(file, tools(400, 300))).toBe('data:image/jpeg;square=300,50,0');
    expect(release).toHaveBeenCalledTimes(1);
  });

  it.each([
    {
      name: 'a file that is not an image',
      file: new Blob(['x'], { type: 'text/plain' }),
      tools: tools(1, 1),
      text: 'Choose an image file.',
    },
    { name: 'a file without a type', file: new Blob(['x']), tools: tools(1, 1), text: 'Choose an image file.' },
    {
      name: 'a file that cannot be read',
      file: Object.assign(new Blob(['x'], { type: 'image/png' }), {
        arrayBuffer: () => Promise.reject(new Error('gone')),
      }),
      tools: tools(1, 1),
      text: 'Could not read the image.',
    },
    {
      name: 'bytes that do not decode',
      file: new Blob(['x'], { type: 'image/png' }),
      tools: { ...tools(1, 1), decode: () => Promise.reject(new Error('bad')) },
      text: 'This image format is not supported.',
    },
    {
      name: 'a picture without pixels',
      file: new Blob(['x'], { type: 'image/png' }),
      tools: tools(0, 10),
      text: 'This image format is not supported.',
    },
  ])('$name gets its text', async ({ file, tools: given, text }) => {
    await expect(reducePhoto(file, given)).rejects.toThrow(text);
  });
});
