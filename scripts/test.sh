#!/usr/bin/env bash
# Sets up, builds and runs every test: first the format, lint and type checks, then native suites
# (ctest, also under the address and undefined-behaviour sanitizers, and the runtime, connection and
# bridge suites under the thread sanitizer), web unit tests (vitest),
# browser tests (Chromium), the real window under Xvfb (probe and WebDriver), and a short run of
# each fuzz target. CI builds treat compiler warnings as errors.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
jobs="$(nproc)"
failed=()
step() { echo; echo "==> $*"; }

step "System packages"
scripts/setup-system.sh

# Formatting, lint and types first: a slip there fails the run within a minute, before any build.
step "Checks: format, lint, types"
scripts/build-web.sh --packages-only
scripts/check.sh || { echo "FAILED: checks"; exit 1; }

step "Web application"
scripts/build-web.sh

# Tests need no debug information and little optimisation; both cost far more compile time than
# they save in the Asio-heavy units.
step "Native build"
# Unity builds: each target's sources compiled as a few combined units, which halves the compile
# time of the Asio-heavy code (every unit otherwise parses and instantiates the same templates).
unity=-DCMAKE_UNITY_BUILD=ON
cmake -S . -B build -G Ninja -DQM_WERROR=ON -DQM_TEST_FAULTS=ON $unity -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 >/dev/null
# Only what the page journeys and the suites labelled "unsanitized" need: every other suite runs in the
# sanitizer build below.
cmake --build build -j "$jobs" --target unsanitized_checks

# The sanitizer and fuzz builds (clang) go on in the background at the lowest priority while the
# suites below run: the browser suites wait on pages much of the time, and they keep the processors
# first whenever they want them. Their output goes to a log, printed when the builds are awaited.
clang_builds() {
  renice -n 19 -p "$BASHPID" >/dev/null  # inherited by every compiler it starts
  # clang compiles the sanitized coroutine code several times faster than g++ does. Unoptimised: the
  # quickest to build, and the suites need no speed. The test-build switches are on, so the fault
  # paths run here too.
  CC=clang-16 CXX=clang++-16 cmake -S . -B build-sanitize -G Ninja -DQM_WERROR=ON -DQM_SANITIZE=ON -DQM_TEST_FAULTS=ON \
    $unity -DQM_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" >/dev/null
  cmake --build build-sanitize -j "$jobs"
  # The thread sanitizer over the suites of the runtime, the connection and the bridge (the runner
  # they start included), and only what they link, with the program that checks the suppressions.
  # Optimised, as the programs ship: clang's optimiser is where a value cached across a coroutine's
  # suspension shows as a race.
  CC=clang-16 CXX=clang++-16 cmake -S . -B build-tsan -G Ninja -DQM_WERROR=ON -DQM_SANITIZE_THREAD=ON -DQM_TEST_FAULTS=ON \
    $unity -DQM_BUILD_APP=OFF -DQM_EMBED_WEB=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" >/dev/null
  cmake --build build-tsan -j "$jobs" --target runtime_tests connection_tests bridge_tests bridge_runner_tests \
    tsan_executor_race
  if [ -f tests/fuzz/CMakeLists.txt ] && ls tests/fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
    CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DQM_WERROR=ON -DQM_BUILD_FUZZ=ON -DQM_BUILD_APP=OFF \
      -DQM_EMBED_WEB=OFF -DQM_BUILD_TESTS=OFF $unity -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" >/dev/null
    # Only the fuzz targets and what they link.
    mapfile -t fuzzers < <(cmake --build build-fuzz --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
    cmake --build build-fuzz -j "$jobs" --target "${fuzzers[@]}"
  fi
}
clang_log="$(mktemp)"
clang_builds > "$clang_log" 2>&1 &
clang_pid=$!

step "Web unit tests"
(cd web && npx vitest run) || failed+=("web unit tests")

step "Native tests"
ctest --test-dir build -j "$jobs" -L unsanitized --output-on-failure || failed+=("native tests")

step "Browser tests"
(cd web && QM_ASSET_SERVER="$top/build/tools/asset_server" npx vitest run --config vitest.e2e.config.ts --project chromium) \
  || failed+=("browser tests")

# The same page journeys in the real window: the test build under Xvfb, driven by WebKitWebDriver.
step "Real window through WebDriver"
(cd web && QM_EXECUTABLE="$top/build/src/app/quillmere" npx vitest run --config vitest.e2e.config.ts --project window) \
  || failed+=("real window through WebDriver")

step "Native tests under the sanitizers"
clang_status=0
wait "$clang_pid" || clang_status=$?
if [ "$clang_status" -ne 0 ]; then
  tail -n 200 "$clang_log"
  failed+=("sanitizer and fuzz builds")
else
  ctest --test-dir build-sanitize -j "$jobs" --output-on-failure || failed+=("sanitizer tests")
  step "Native tests under the thread sanitizer"
  scripts/run-tsan-suites.sh build-tsan || failed+=("thread sanitizer tests")
  if [ -d build-fuzz ]; then
    step "Fuzz targets (short runs)"
    scripts/run-fuzzers.sh build-fuzz "${QM_FUZZ_SECONDS:-20}" || failed+=("fuzz targets")
  fi
fi
rm -f "$clang_log"

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test stages passed."
