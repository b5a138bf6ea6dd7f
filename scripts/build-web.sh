#!/usr/bin/env bash
# Installs the web project's locked packages (when they changed) and builds the app into dist/;
# with --packages-only it stops after the packages.
set -euo pipefail
cd "$(dirname "$0")/../web"
# The web toolchain (Vite 8, Vitest 4) needs Node.js 20.19 or newer.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "build-web: Node.js 20.19 or newer is needed; this machine has $(node --version 2>/dev/null || echo none)." >&2
  exit 1
fi
# npm's own record of what it installed (node_modules/.package-lock.json) is written in another form than
# the lock file, so a copy of the lock file taken after a successful install says whether it changed.
stamp=node_modules/.quillmere-installed-lock.json
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
[ "${1:-}" = --packages-only ] && exit 0
npm run build
