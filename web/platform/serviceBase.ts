/**
 * The online-services base compiled into the build. An empty base means local play, and the
 * mode stays fixed for the life of the page.
 */
export function normaliseServiceBase(raw: unknown): string {
  const text = typeof raw === 'string' ? raw : '';
  return text.endsWith('/') ? text.slice(0, -1) : text;
}

export const SERVICE_BASE: string = normaliseServiceBase(import.meta.env?.VITE_QUILLMERE_API_BASE);
