#!/usr/bin/env bash
# Runs the suites of the runtime, the connection and the bridge from a thread-sanitizer build side by
# side: run-tsan-suites.sh BUILD_DIR. Fails when a suite fails, when any report of the sanitizer (the
# runner processes the bridge suites start included) has a frame in the project's own code, or when
# the suppressions hide a planted race on an executor (check-tsan-suppressions.sh, run first).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
# Reports are told apart by the source files of their frames, which only a symbolizer gives.
symbolizer="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)"
if [ -z "$symbolizer" ]; then
  echo "llvm-symbolizer is needed (Debian package llvm)"
  exit 1
fi
# exitcode=0: a suite's exit code says whether its tests passed; the reports are read from the logs.
export TSAN_OPTIONS="halt_on_error=0 exitcode=0 second_deadlock_stack=1 log_path=$logs/report \
suppressions=$top/tests/tsan/suppressions.txt external_symbolizer_path=$symbolizer"

# A suppression that hid races of the project's code would let every suite below pass.
suppressions_hold=0
"$top/scripts/check-tsan-suppressions.sh" "$build" || suppressions_hold=1

suites=(tests/runtime/runtime_tests tests/connection/connection_tests tests/bridge/bridge_tests
        tests/bridge/bridge_runner_tests)
pids=()
for suite in "${suites[@]}"; do
  # A race can also hang a suite: none may take more than ten minutes.
  (cd "$build/$(dirname "$suite")" && timeout 600 "./$(basename "$suite")" > "$logs/$(basename "$suite").out" 2>&1) &
  pids+=($!)
done
failed=$suppressions_hold
for i in "${!suites[@]}"; do
  out="$logs/$(basename "${suites[$i]}").out"
  # With exitcode=0 a suite the sanitizer stops after a crash also exits with 0: a suite passes only
  # when it ran to its end and GoogleTest said so.
  if ! wait "${pids[$i]}" || ! grep -q '^\[  PASSED  \]' "$out" || grep -q '^\[  FAILED  \]' "$out"; then
    echo "FAILED: ${suites[$i]}"
    tail -n 60 "$out"
    failed=1
  fi
done

# A crash or an internal failure of the sanitizer, in a suite or in a runner one started, whatever
# its frames.
crashes=0
for log in "$logs"/report.*; do
  [ -e "$log" ] || continue
  if grep -qE '^==[0-9]+==(ERROR|FATAL): ThreadSanitizer|ThreadSanitizer: CHECK failed' "$log"; then
    cat "$log"
    crashes=$((crashes + 1))
  fi
done
[ "$crashes" -eq 0 ] || { echo "thread sanitizer: $crashes log(s) with a crash"; failed=1; }

# One report a block, from its warning to its summary line.
ours=0 others=0
for log in "$logs"/report.*; do
  [ -e "$log" ] || continue
  while IFS= read -r -d '' report; do
    if grep -qE "$top/(src|tools|tests)/" <<<"$report"; then
      ours=$((ours + 1))
      printf '%s\n' "$report"
    else
      others=$((others + 1))
    fi
  done < <(awk '/^WARNING: ThreadSanitizer/ { inside = 1; text = "" }
                inside { text = text $0 "\n" }
                /^SUMMARY: ThreadSanitizer/ && inside { printf "%s%c", text, 0; inside = 0 }' "$log")
done
echo "thread sanitizer: $ours report(s) with frames in the project's code, $others elsewhere"
[ "$ours" -eq 0 ] || failed=1
exit "$failed"
