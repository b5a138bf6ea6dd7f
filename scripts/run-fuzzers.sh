#!/usr/bin/env bash
# Runs every fuzz target found in a fuzz build for a few seconds each: run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build="$1"
seconds="${2:-20}"
status=0
while IFS= read -r target; do
  name="$(basename "$target")"
  corpus="$(mktemp -d)"
  seeds="$(dirname "$0")/../tests/fuzz/corpus/$name"
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
       > "$corpus.log" 2>&1; then
    tail -n 40 "$corpus.log"
    status=1
  fi
  rm -rf "$corpus" "$corpus.log"
done < <(find "$build/tests/fuzz" -type f -executable -name 'fuzz_*' | sort)
exit $status
