#!/usr/bin/env bash
# The quick checks that run before any build: formatting (Prettier, clang-format), lint (ESLint with
# the web folders' floors) and the type check, side by side. Needs the web packages (npm ci) and
# clang-format.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

web_sources=('**/*.{ts,tsx,mjs,css}' '../tests/e2e/**/*.ts' '../bench/**/*.{ts,mjs}')
mapfile -t cxx < <(git ls-files '*.cpp' '*.hpp' '*.h')

declare -A checks=(
  [clang-format]="clang-format --dry-run --Werror ${cxx[*]}"
  [prettier]="cd web && npx prettier --check --log-level warn ${web_sources[*]@Q}"
  [eslint]="cd web && npx eslint --max-warnings 0 ."
  [types]="cd web && node node_modules/typescript-7/bin/tsc --noEmit -p ."
)
declare -A pids=()
for name in "${!checks[@]}"; do
  bash -c "${checks[$name]}" >"$out/$name" 2>&1 &
  pids[$name]=$!
done

failed=()
for name in "${!pids[@]}"; do
  if ! wait "${pids[$name]}"; then
    failed+=("$name")
    echo "--- $name"
    cat "$out/$name"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Checks failed: ${failed[*]}"
  exit 1
fi
echo "Checks passed: formatting, lint, types."
