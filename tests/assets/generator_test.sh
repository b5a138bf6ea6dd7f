#!/usr/bin/env bash
# The generator refuses a missing or empty dist with a clear message, and the same dist always
# gives byte-identical output.
set -u
generator="$1"
fixture="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out="$("$generator" --dist "$work/missing" --out "$work/a" --name t 2>&1)" && fail "missing dist accepted"
grep -q "does not exist; build the web application first" <<<"$out" || fail "unclear message: $out"
[ ! -e "$work/a/t.cpp" ] || fail "missing dist still wrote a table"

mkdir -p "$work/empty/sub"
out="$("$generator" --dist "$work/empty" --out "$work/a" --name t 2>&1)" && fail "empty dist accepted"
grep -q "is empty; build the web application first" <<<"$out" || fail "unclear message: $out"

"$generator" --dist "$fixture" --out "$work/one" --name t || fail "fixture rejected"
"$generator" --dist "$fixture" --out "$work/two" --name t || fail "fixture rejected"
diff -r "$work/one" "$work/two" >/dev/null || fail "two runs over the same dist differ"
touch -d '2000-01-01' "$work/one/t.cpp"
"$generator" --dist "$fixture" --out "$work/one" --name t || fail "rerun failed"
[ "$(stat -c %Y "$work/one/t.cpp")" = "$(date -d 2000-01-01 +%s)" ] || fail "unchanged output was rewritten"
echo "generator: 4 passed, 0 failed"
