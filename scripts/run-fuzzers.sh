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
# The targets run side by side, as many at a time as there are processors.
parallel="$(nproc)"

fuzz_one() {
  local target="$1" name corpus seeds
  name="$(basename "$target")"
  corpus="$(mktemp -d)"
  seeds="$(dirname "$0")/../tests/fuzz/corpus/$name"
  echo "fuzzing $name for ${seconds}s"
  local failed=0
  if ! "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout="$per_input_seconds" -print_final_stats=0 \
       "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) > "$corpus.log" 2>&1; then
    echo "FAILED: $name"
    tail -n 40 "$corpus.log"
    failed=1
  fi
  rm -rf "$corpus" "$corpus.log"
  return $failed
}

status=0
running=()
while IFS= read -r target; do
  fuzz_one "$target" &
  running+=("$!")
  if [ ${#running[@]} -ge "$parallel" ]; then
    wait "${running[0]}" || status=1
    running=("${running[@]:1}")
  fi
done < <(find "$build/tests/fuzz" -type f -executable -name 'fuzz_*' | sort)
for pid in "${running[@]}"; do
  wait "$pid" || status=1
done
exit $status
