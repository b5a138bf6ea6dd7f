import { createContext, type ReactNode } from 'react';

/**
 * Where the page's notice shows on a table: given by whoever opened the table and drawn over the
 * game log, above the chat field, so that it covers no control. Null: the page shows it elsewhere.
 */
export const TableNoticeContext = createContext<ReactNode>(null);
