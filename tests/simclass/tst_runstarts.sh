#!/usr/bin/env bash
# Starts the README's class through scripts/run VELTRO_RUN_STARTS times in a
# row (default 3) and counts, for each start, the students the teacher has
# in her class: present in the message channel, seen and heard in the media
# channel. The run script is given a prepared build folder: the built
# programs, a stand-in that is slow to listen (VELTRO_RUN_SLOW_S seconds,
# default 2, as on a loaded machine) and, in the client's place, the
# teacher's seat (VeltroClassProbe). Every start keeps the previous start's
# logs in place, as a second `scripts/run` does. A second part starts the
# simulated class while no service listens yet: its students keep asking for
# their tokens until it does.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
starts="${VELTRO_RUN_STARTS:-3}"
slow="${VELTRO_RUN_SLOW_S:-2}"
students=3
work="${VELTRO_TEST_HOME:?}/runstarts"
rm -rf "$work"
build="$work/build"
mkdir -p "$build/tests/standin" "$build/tests/relay" "$build/tests/simclass"
ln -s "${VELTRO_RUN_MEDIA:?}" "$build/tests/standin/run-media"
ln -s "${VELTRO_RELAY_BINARY:?}" "$build/tests/relay/VeltroRelay"
ln -s "${VELTRO_SIMCLASS_BINARY:?}" "$build/tests/simclass/VeltroSimClass"
ln -s "${VELTRO_PROBE_BINARY:?}" "$build/VeltroTeacher"
cat >"$build/tests/standin/VeltroStandIn" <<EOF
#!/usr/bin/env bash
# The stand-in service, slow to come up.
sleep $slow
exec "${VELTRO_STANDIN_BINARY:?}" "\$@"
EOF
chmod +x "$build/tests/standin/VeltroStandIn"

# Two ports free just now, for one start's stand-in and relay.
free_ports() {
  python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(" ".join(str(x.getsockname()[1]) for x in s))'
}

whole=0
for i in $(seq "$starts"); do
  read -r port relay_port < <(free_ports)
  set +e
  VELTRO_RUN_BUILD="$build" VELTRO_RUN_PREBUILT=1 VELTRO_STANDIN_PORT="$port" VELTRO_RELAY_PORT="$relay_port" \
    VELTRO_STUDENTS=$students "$root/scripts/run" --students $students --timeout "${VELTRO_RUN_PROBE_TIMEOUT:-240}" >"$work/start-$i.out" 2>&1
  rc=$?
  set -e
  said="$(grep '^class ' "$work/start-$i.out" || true)"
  echo "start $i: ${said:-no count (exit $rc)}"
  if [ $rc = 0 ] && [ "$said" = "class whole: $students present, $students seen, $students heard of $students" ]; then
    whole=$((whole + 1))
  else
    cat "$work/start-$i.out"
    tail -n 30 "$build/run-home/standin.log" "$build/run-home/relay.log" "$build/run-home/students.log" || true
  fi
  # The logs stay for the next start.
  for log in standin relay students; do
    [ -s "$build/run-home/$log.log" ] || { echo "start $i left no $log.log"; exit 1; }
  done
done
echo "whole classes: $whole of $starts starts"

# Students who come before the service keep asking for their tokens, and
# enter once it is there.
read -r port relay_port < <(free_ports)
export RTSDK_MEDIA_SECRET=late-secret VELTRO_STUDENT_SECRET=late-students XDG_DATA_HOME="$work/late"
mkdir -p "$XDG_DATA_HOME"
"${VELTRO_RELAY_BINARY}" --port "$relay_port" >"$work/late-relay.log" 2>&1 &
late_relay=$!
"${VELTRO_SIMCLASS_BINARY}" --relay "127.0.0.1:$relay_port" --service "http://127.0.0.1:$port" --course 3001 \
  --schedule 30001 --students 2 --first-uid 20001 --no-hand --no-chat >"$work/late-class.log" 2>&1 &
late_class=$!
stop_late() { kill $late_class $late_relay ${late_standin:-} 2>/dev/null || true; wait 2>/dev/null || true; }
trap stop_late EXIT
until grep -q "listening on" "$work/late-relay.log"; do
  kill -0 $late_relay 2>/dev/null || { echo "the relay did not start:"; cat "$work/late-relay.log"; exit 1; }
  sleep 0.1
done

# A part that does not come up is named, and the run stops: a stand-in
# whose port another program holds (the relay above).
set +e
VELTRO_RUN_BUILD="$build" VELTRO_RUN_PREBUILT=1 VELTRO_STANDIN_PORT="$relay_port" VELTRO_RELAY_PORT="$relay_port" \
  "$root/scripts/run" >"$work/refused.out" 2>&1
rc=$?
set -e
if [ $rc = 0 ] || ! grep -q "scripts/run: the stand-in service (VeltroStandIn, port $relay_port) ended before it was ready" \
  "$work/refused.out"; then
  echo "a stand-in that cannot listen was not named (exit $rc):"
  cat "$work/refused.out"
  exit 1
fi

until [ "$(grep -c "got no token" "$work/late-class.log")" -ge 4 ]; do
  kill -0 $late_class 2>/dev/null || { echo "the class ended without the service:"; cat "$work/late-class.log"; exit 1; }
  sleep 0.1
done
"${VELTRO_STANDIN_BINARY}" --port "$port" --fixtures "$root/tests/fixtures/service" >"$work/late-standin.log" 2>&1 &
late_standin=$!
for _ in $(seq 1200); do
  if grep -q "class ready: 2 students" "$work/late-class.log" \
    && [ "$(grep -c "media joined as" "$work/late-class.log")" -ge 2 ]; then
    echo "late service: both students entered and joined the media channel"
    [ $whole = "$starts" ] && exit 0
    exit 1
  fi
  kill -0 $late_class 2>/dev/null || break
  sleep 0.1
done
echo "the students never entered once the service came:"
cat "$work/late-class.log"
exit 1
