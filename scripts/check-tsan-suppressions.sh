#!/usr/bin/env bash
# Holds the thread sanitizer's suppressions to what they are for: check-tsan-suppressions.sh BUILD_DIR,
# with the program tests/tsan/tsan_executor_race built there. Under tests/tsan/suppressions.txt, correct
# code that drops the last reference to a shared executor target gives no report, and each planted race
# of the program's own code on an executor variable is reported with a frame in that code. A second
# or so; run-tsan-suites.sh runs it before the suites.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
program="$build/tests/tsan/tsan_executor_race"
if [ ! -x "$program" ]; then
  echo "$program is missing: build the target tsan_executor_race"
  exit 1
fi
symbolizer="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)"
if [ -z "$symbolizer" ]; then
  echo "llvm-symbolizer is needed (Debian package llvm)"
  exit 1
fi
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# Reports in a mode's logs, and those of them with a frame in the program's code.
count_reports() {
  cat "$logs/$1".* 2>/dev/null | awk -v ours="$top/(src|tools|tests)/" '
    /^WARNING: ThreadSanitizer/ { inside = 1; mine = 0 }
    inside && $0 ~ ours { mine = 1 }
    /^SUMMARY: ThreadSanitizer/ && inside { all++; found += mine; inside = 0 }
    END { printf "%d %d\n", all, found }'
}

failed=0
for mode in shared assigned ended; do
  status=0
  TSAN_OPTIONS="halt_on_error=0 exitcode=0 log_path=$logs/$mode suppressions=$top/tests/tsan/suppressions.txt \
external_symbolizer_path=$symbolizer" "$program" "$mode" || status=$?
  read -r all ours < <(count_reports "$mode")
  if [ "$status" -ne 0 ]; then
    echo "FAILED: tsan_executor_race $mode exited with $status"
    failed=1
  elif [ "$mode" = shared ] && [ "$all" -ne 0 ]; then
    echo "FAILED: the suppressions let through the release of a shared executor target (correct code):"
    cat "$logs/$mode".*
    failed=1
  elif [ "$mode" != shared ] && [ "$ours" -eq 0 ]; then
    echo "FAILED: the suppressions hide a race of the program's code on an executor ($mode)"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "thread sanitizer suppressions: the release of a shared executor is silenced, planted races on executors are reported"
exit "$failed"
