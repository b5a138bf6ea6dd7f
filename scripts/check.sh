#!/usr/bin/env bash
# The quick checks that run before any build: formatting (Prettier, clang-format), lint (ESLint with
# the web folders' floors) and the type check. Needs the web packages (npm ci) and clang-format.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
failed=()

mapfile -t cxx < <(git ls-files '*.cpp' '*.hpp' '*.h')
clang-format --dry-run --Werror "${cxx[@]}" || failed+=("clang-format")
(cd web && npx prettier --check --log-level warn '**/*.{ts,tsx,mjs,css}' '../tests/e2e/**/*.ts' '../bench/**/*.{ts,mjs}') \
  || failed+=("prettier")
(cd web && npx eslint --max-warnings 0 .) || failed+=("eslint")
(cd web && node node_modules/typescript-7/bin/tsc --noEmit -p .) || failed+=("type check")

if [ ${#failed[@]} -gt 0 ]; then
  echo "Checks failed: ${failed[*]}"
  exit 1
fi
echo "Checks passed: formatting, lint, types."
