#!/usr/bin/env bash
# leak-confirm.sh <program> [arguments...]
# A test program's run under ASan (tests/CMakeLists.txt), its allocation
# stacks taken with frame pointers. Those stacks stop at the first frame
# inside Qt, so a ring of blocks Qt's picture and texture caches leave at
# exit cannot be told from ours by them. When that run's only failure is
# leaks (LeakSanitizer's report, no failed check, no memory error), the
# program runs again from a fresh home with full stacks, judged against
# every suppression, and that run's verdict stands. A leak of ours is
# reported by both.
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" > "$out" 2>&1
status=$?
cat "$out"
if [ "$status" = 0 ] || ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$out" ||
   grep -qE "FAIL!|ERROR: AddressSanitizer|runtime error:" "$out" ||
   ! grep -q "fast_unwind_on_malloc=1" <<<"${ASAN_OPTIONS:-}"; then
  exit "$status"
fi
echo "leak-confirm.sh: leaks reported with frame-pointer stacks; judging again with full stacks"
export ASAN_OPTIONS="${ASAN_OPTIONS//fast_unwind_on_malloc=1/fast_unwind_on_malloc=0}"
if [ -n "${VELTRO_TEST_HOME:-}" ]; then
  find "$VELTRO_TEST_HOME" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
  mkdir -p -m 700 "$VELTRO_TEST_HOME/run"
fi
exec "$@"
