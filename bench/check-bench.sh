#!/bin/sh
# check-bench.sh <figure> <benchmark> [arguments...]
# Runs a benchmark once and fails when it fails or prints no line matching the
# extended regular expression <figure>, its last figure: a benchmark that no
# longer reaches its end is found by the test run, not by the next person who
# measures. No time is judged here; the figures are printed for the log.
figure="$1"
shift
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
if [ "$rc" -ne 0 ]; then
  echo "check-bench: $1 exited with $rc"
  exit 1
fi
if ! grep -Eq "$figure" "$out"; then
  echo "check-bench: $1 printed no line matching: $figure"
  exit 1
fi
