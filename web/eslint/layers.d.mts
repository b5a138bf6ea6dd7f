import type { Rule } from 'eslint';

export declare const floors: string[][];
export declare function folderOf(relativePath: string): string | undefined;
export declare function layerViolation(fromFolder: string | undefined, toFolder: string | undefined): string | undefined;
declare const rule: Rule.RuleModule;
export default rule;
