#!/usr/bin/env bash
# Sets up, builds and runs Quillmere.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/setup-system.sh
scripts/build-web.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF >/dev/null
if cmake --build build-release --target help 2>/dev/null | grep -q '^quillmere:'; then
  cmake --build build-release --target quillmere
  exec build-release/src/app/quillmere
fi
# Without the desktop window, serve the embedded application to a browser instead.
cmake --build build-release --target asset_server
echo "Open this address in a browser:"
exec build-release/tools/asset_server "${QM_PORT:-8420}"
