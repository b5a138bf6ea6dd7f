#!/usr/bin/env bash
# Runs every fuzz target found in a fuzz build for a few seconds each: run-fuzzers.sh BUILD_DIR SECONDS
# Each target starts from its committed seed corpus (tests/fuzz/corpus/<target>: valid messages of
# every kind, written by the encoder) and may grow inputs up to 1 MiB, as large as the frames that
# matter for cost. A single input that takes longer than the per-input limit fails the run, so a
# decoder that turns slow on some shape is caught, not just one that crashes.
set -euo pipefail
build="$1"
seconds="${2:-20}"
max_len=1048576
# Linear decoding of the largest inputs takes a few seconds under the sanitizers; a quadratic one
# takes minutes.
per_input_seconds="${QM_FUZZ_INPUT_TIMEOUT:-10}"
status=0
while IFS= read -r target; do
  name="$(basename "$target")"
  corpus="$(mktemp -d)"
  seeds="$(dirname "$0")/../tests/fuzz/corpus/$name"
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout="$per_input_seconds" -print_final_stats=0 \
       "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) > "$corpus.log" 2>&1; then
    tail -n 40 "$corpus.log"
    status=1
  fi
  rm -rf "$corpus" "$corpus.log"
done < <(find "$build/tests/fuzz" -type f -executable -name 'fuzz_*' | sort)
exit $status
