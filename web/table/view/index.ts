export { TableView, type ForgePreviewRequest, type TableViewProps } from './TableView';
export { browserTableServices } from './browserTableServices';
export type { TableServices } from './tableServices';
export type { CatalogFace } from './catalogFace';
