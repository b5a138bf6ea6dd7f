#!/usr/bin/env bash
# Sets up, builds and runs every test: native suites (ctest, also under the address and
# undefined-behaviour sanitizers), web unit tests (vitest), browser tests (Chromium), the real window
# under Xvfb, and a short run of each fuzz target.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
jobs="$(nproc)"
failed=()
step() { echo; echo "==> $*"; }

step "System packages"
scripts/setup-system.sh

step "Web application"
scripts/build-web.sh

step "Native build"
cmake -S . -B build -G Ninja -DQM_TEST_FAULTS=ON >/dev/null
cmake --build build -j "$jobs"

step "Web unit tests"
(cd web && npx vitest run) || failed+=("web unit tests")

step "Native tests"
ctest --test-dir build -j "$jobs" --output-on-failure || failed+=("native tests")

step "Browser tests"
(cd web && QM_ASSET_SERVER="$top/build/tools/asset_server" npx vitest run --config vitest.e2e.config.ts) \
  || failed+=("browser tests")

step "Native tests under the sanitizers"
cmake -S . -B build-sanitize -G Ninja -DQM_SANITIZE=ON -DQM_BUILD_APP=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure || failed+=("sanitizer tests")

if [ -f tests/fuzz/CMakeLists.txt ] && ls tests/fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  step "Fuzz targets (short runs)"
  CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DQM_BUILD_FUZZ=ON -DQM_BUILD_APP=OFF \
    -DQM_EMBED_WEB=OFF -DQM_BUILD_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  scripts/run-fuzzers.sh build-fuzz "${QM_FUZZ_SECONDS:-20}" || failed+=("fuzz targets")
fi

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test stages passed."
