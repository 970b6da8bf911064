#!/usr/bin/env bash
# Once its window is up and nobody touches it, tarnwell does nothing at all: no CPU time and no
# wake-ups (no timers, no polling) over a few seconds. Run under xvfb-run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds=${2:-3}
start_program "$1"
sleep 1 # let start-up finish its painting

cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; } # user + system, in clock ticks
wakeups() { cat /proc/$pid/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
cpu0=$(cpu); wake0=$(wakeups)
sleep "$seconds"
cpu1=$(cpu); wake1=$(wakeups)
ticks=$((cpu1 - cpu0)); wakes=$((wake1 - wake0))
echo "idle for ${seconds}s: $ticks clock ticks of CPU, $wakes wake-ups"
[ "$ticks" -le 1 ] || fail "used $ticks clock ticks of CPU while idle"
[ "$wakes" -le 3 ] || fail "woke up $wakes times while idle"
echo "1 passed, 0 failed"
