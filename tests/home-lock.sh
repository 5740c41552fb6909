#!/bin/sh
# home-lock.sh <home> <command...>
# Runs the command holding the lock of a test's home ("<home>.lock", beside
# it): the shell takes the lock and replaces itself by the command, which
# keeps it, as does every process the command starts. A home's clean-up and
# its test both run through here, so that a clean-up never deletes a home
# under a running test (a second ctest in the same build folder, or a
# process an earlier run left behind). A holder that is only ending (a
# child killed with its test) is waited for, a while; then it names the
# holders and fails.
home="$1"
shift
mkdir -p "$(dirname "$home")" || exit 1
exec 9>"$home.lock" || exit 1
if ! flock -w 30 9; then
  echo "$home is in use by another process:" >&2
  for pid in $(exec 9>&-; find /proc/[0-9]*/fd -maxdepth 1 -lname "$home.lock" 2>/dev/null | cut -d/ -f3 | sort -u); do
    [ "$pid" != "$$" ] && echo "  $pid: $(tr '\0' ' ' < "/proc/$pid/cmdline")" >&2
  done
  exit 1
fi
exec "$@"
