#!/usr/bin/env bash
# Installs the web project's locked packages (when they changed) and builds the app into dist/.
set -euo pipefail
cd "$(dirname "$0")/../web"
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.package-lock.json 2>/dev/null; then
  npm ci --no-audit --no-fund
fi
npm run build
