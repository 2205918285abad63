#!/usr/bin/env bash
# Start-up benchmark of the windowed program: from process start to a
# usable main window (data set loaded, windows created and rescaled, the
# focus in the departure edit, the event loop running), on the offscreen
# platform. Each run starts tavo with TAVO_READY_PROBE set, which makes it
# print "ready <ms since main>" at that moment and end without writing
# anything; the wall time from the start of the process to that line is
# measured from outside, with the CPU time the process used (which does
# not depend on how busy the machine is).
#   scripts/bench_startup.sh [runs]      (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-30}"
TAVO_BUILD_TARGETS="tavo tavo_data" ./scripts/setup.sh build >&2

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
for f in build/bin/TAVO_*; do ln -s "$PWD/$f" "$WORK/"; done
cp build/bin/tavo "$WORK/tavo"

QT_QPA_PLATFORM=offscreen TAVO_READY_PROBE=1 TAVO_INSTANCE_SUFFIX="bench-$$" python3 - "$WORK/tavo" "$RUNS" <<'PY'
import os, statistics, subprocess, sys, time
program, runs = sys.argv[1], int(sys.argv[2])
walls, inner, cpus = [], [], []
# One run first so that the files are in the page cache, as on a desktop
# where the program was started before.
for i in range(runs + 1):
    t0 = time.perf_counter()
    p = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = p.stdout.readline()
    t1 = time.perf_counter()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    fields = line.split()
    if p.returncode != 0 or not fields or fields[0] != "ready":
        sys.exit(f"start-up failed: exit {p.returncode}, output {line!r}")
    if i == 0:
        continue
    walls.append((t1 - t0) * 1000)
    inner.append(float(fields[1]))
    cpus.append((usage.ru_utime + usage.ru_stime) * 1000)
q = lambda xs: (statistics.median(xs), min(xs), max(xs))
print(f"runs: {runs}")
print("process start to usable main window: median %.1f ms (min %.1f, max %.1f)" % q(walls))
print("of which from main() on:             median %.1f ms (min %.1f, max %.1f)" % q(inner))
print("CPU time of the process (user+sys):  median %.1f ms (min %.1f, max %.1f)" % q(cpus))
print("load average at the end: %.2f" % os.getloadavg()[0])
PY
