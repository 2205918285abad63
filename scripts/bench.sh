#!/usr/bin/env bash
# Speed and memory of the calculation, old and new side by side in one
# table from one run.
#   scripts/bench.sh [BASE]        (BASE: a commit, default HEAD~1; "none" for the new side alone)
#
# The new side is this checkout as it stands (built in build-bench/); the
# old side is BASE, taken out of git into build-bench-base/ and built there
# the same way (RelWithDebInfo, the benchmarks on). Both price the same
# journeys on their own compiled data set.
#
# Rows of the table:
#   per-route median     the median over repetitions of the CPU time per route
#                        of the benchmark's route set (complete, expand,
#                        analyse, city zones, price, report); the benchmark
#                        runs twice and the lower median counts
#   slowest route        the route of the set with the largest median time
#   batch journeys/s     tavo-calc --batch over the journeys of
#                        scripts/make_journeys.py, pricing only (its --timing
#                        figures), on one core (taskset; in processor time and
#                        wall clock) and on all cores (--jobs when the side has
#                        it; wall clock), median of runs
#   start + one journey  wall time of a whole tavo-calc run pricing 東京→大阪,
#                        median of runs, and its CPU time
#   data load            CPU time of a run that loads the data set and prices
#                        nothing (an empty batch), less that of --help
#   page faults          the pages a whole run pricing 東京→大阪 touches
#                        (/usr/bin/time), median of three
#   peak memory          maximum resident set (/usr/bin/time) of one journey,
#                        of the batch, and of a batch four times as long
#   instructions         where valgrind is installed, the instructions that
#                        callgrind counts: per route of the route set, per
#                        journey of a batch of 2,000 (less a batch of one), and
#                        of a whole run pricing 東京→大阪. They do not vary from
#                        run to run as times do on a shared machine.
# The timed measures are taken of the two sides in turn, run after run, so
# that a machine whose speed drifts during the script weighs on both alike.
# Environment: TAVO_BENCH_RUNS (runs of each process measure, default 15),
# TAVO_BENCH_JOURNEYS (batch size, default 24000).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BASE="${1:-HEAD~1}"
RUNS="${TAVO_BENCH_RUNS:-15}"
JOURNEYS="${TAVO_BENCH_JOURNEYS:-24000}"
source scripts/bench_sides.sh

SIDES=("$ROOT")
NAMES=("new")
if [ "$BASE" != "none" ]; then
  BASE_SHA="$(git rev-parse --verify "$BASE^{commit}")"
  BASE_TREE="$(base_tree "$BASE_SHA")"
  SIDES=("$BASE_TREE" "$ROOT")
  NAMES=("old ($(git rev-parse --short "$BASE_SHA"))" "new")
fi
for tree in "${SIDES[@]}"; do build_side "$tree"; done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# The journeys are drawn from the new side's data set (both sides compile
# the same sources unless the data changed between them).
python3 scripts/make_journeys.py "$ROOT/build-bench/bin" "$JOURNEYS" >"$WORK/journeys.tsv"
for _ in 1 2 3 4; do cat "$WORK/journeys.tsv"; done >"$WORK/journeys4.tsv"

python3 - "$WORK" "$RUNS" "${#SIDES[@]}" "${SIDES[@]}" "${NAMES[@]}" <<'PY'
import json, os, re, statistics, subprocess, sys
work, runs, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
trees, names = sys.argv[4:4 + n], sys.argv[4 + n:4 + 2 * n]
cores = os.cpu_count() or 1

def run(args, stdin=None, out=subprocess.DEVNULL):
    """Runs a process; (exit code, stderr, wall s, cpu s)."""
    import time
    t0 = time.perf_counter()
    p = subprocess.Popen(args, stdin=stdin, stdout=out, stderr=subprocess.PIPE)
    err = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    return (os.waitstatus_to_exitcode(status), err.decode("utf-8", "replace"), wall,
            usage.ru_utime + usage.ru_stime)

def peak(args, stdin=None):
    """The resident-set peak of a process in KB, as /usr/bin/time reports it
    (what the kernel reports to a Python parent counts the parent's pages)."""
    usage = work + "/usage"
    subprocess.run(["/usr/bin/time", "-o", usage, "-f", "%M"] + args, stdin=stdin, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return int(open(usage).read().split()[-1])

def faults(args):
    """The page faults of a process (minor ones: the pages it touched), as
    /usr/bin/time reports them; on a virtual machine each costs several µs."""
    usage = work + "/usage"
    subprocess.run(["/usr/bin/time", "-o", usage, "-f", "%R"] + args, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return int(open(usage).read().split()[-1])

def median(xs):
    return statistics.median(xs) if xs else None

class Side:
    """One side's programs and what was measured of it."""
    def __init__(self, tree):
        self.bin_dir = tree + "/build-bench/bin"
        self.calc = self.bin_dir + "/tavo-calc"
        help_text = subprocess.run([self.calc, "--help"], capture_output=True, text=True).stdout
        self.has_jobs = "--jobs" in help_text
        date = ["--date", "2025-06-01"] if "--date" in help_text else []
        self.base = [self.calc, "--data", self.bin_dir] + date
        self.one = self.base + ["東京", "大阪", "東海道線"]
        self.r = {"date": bool(date)}
        self.samples = {}

    def sample(self, key, value):
        self.samples.setdefault(key, []).append(value)

# Every timed measure is taken of the sides in turn, run after run, so that
# a machine that slows down or speeds up during the script (a shared
# virtual machine does) weighs on both sides alike.

def route_set(side):
    """The route set: per-route time of the whole set, and each route alone."""
    bench = subprocess.run([side.bin_dir + "/tavo_bench", "--benchmark_format=json",
                            "--benchmark_min_time=0.2"], capture_output=True, text=True)
    data = json.loads(bench.stdout)
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = re.sub(r"/repeats:[0-9]+$", "", b["run_name"])
        if name == "BM_PriceRouteSet":
            side.sample("route_us", b["time_per_route"] * 1e6)
        elif name.startswith("BM_PriceRoute/"):
            side.sample("route:" + name.split("/", 1)[1], b["cpu_time"])  # microseconds

def batch(side, key, jobs_args, pin):
    """Batch rates from the --timing line (pricing only): the wall-clock
    rate and the rate in processor time of the process."""
    with open(work + "/journeys.tsv", "rb") as f:
        code, err, *_ = run(pin + side.base + ["--timing", "--batch", "-"] + jobs_args, stdin=f)
    m = re.search(r"経過 [0-9.]+ 秒 \(([0-9]+) 件/秒\), CPU [0-9.]+ 秒 \(([0-9]+) 件/秒\)", err)
    if code != 0 or not m:
        sys.exit("batch failed: " + err)
    side.sample(key + "_wall", float(m.group(1)))
    side.sample(key + "_cpu", float(m.group(2)))

def processes(side):
    """Whole processes: one journey, --help, a load that stops at once."""
    code, err, wall, cpu = run(side.one)
    if code != 0:
        sys.exit("one journey failed: " + err)
    side.sample("one_wall", wall)
    side.sample("one_cpu", cpu)
    side.sample("help_cpu", run([side.calc, "--help"])[3])
    side.sample("load_cpu", run(side.base + ["--batch", "/dev/null"])[3])

def measure(sides):
    for _ in range(2):
        for side in sides:
            route_set(side)
    for _ in range(3):
        for side in sides:
            batch(side, "batch1", ["--jobs", "1"] if side.has_jobs else [], ["taskset", "-c", "0"])
            if side.has_jobs:
                batch(side, "batchN", ["--jobs", str(cores)], [])
    for side in sides:
        run(side.one)  # the files into the page cache
    for _ in range(runs):
        for side in sides:
            processes(side)
    for side in sides:
        r, s = side.r, side.samples
        # The lower of the two medians of the route set: the less disturbed.
        r["route_median_us"] = min(s["route_us"])
        per_route = {k.split(":", 1)[1]: min(v) for k, v in s.items() if k.startswith("route:")}
        slowest = max(per_route, key=per_route.get)
        r["slowest"] = (slowest, per_route[slowest])
        r["batch1_wall"], r["batch1_cpu"] = median(s["batch1_wall"]), median(s["batch1_cpu"])
        r["batchN"] = median(s["batchN_wall"]) if side.has_jobs else None
        r["one_wall_ms"], r["one_cpu_ms"] = median(s["one_wall"]) * 1e3, median(s["one_cpu"]) * 1e3
        r["load_ms"] = (median(s["load_cpu"]) - median(s["help_cpu"])) * 1e3
        # Memory and instruction counts do not depend on the moment.
        base = side.base
        r["one_peak_kb"] = peak(side.one)
        r["one_faults"] = median([faults(side.one) for _ in range(3)])
        for key, file in (("batch_peak_kb", "journeys.tsv"), ("batch4_peak_kb", "journeys4.tsv")):
            with open(work + "/" + file, "rb") as f:
                r[key] = peak(base + ["--batch", "-"] + (["--jobs", "1"] if side.has_jobs else []), stdin=f)
        r["batchN_peak_kb"] = None
        if side.has_jobs:
            with open(work + "/journeys.tsv", "rb") as f:
                r["batchN_peak_kb"] = peak(base + ["--batch", "-", "--jobs", str(cores)], stdin=f)
        r.update(instructions(side.bin_dir, base, side.one))
    return [side.r for side in sides]

def callgrind(args, stdin=None, collect=None):
    """Runs a process under callgrind; the profile's text."""
    out = work + "/callgrind.out"
    extra = ["--toggle-collect=" + collect] if collect else []
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + extra + args,
                   stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = open(out, encoding="utf-8", errors="replace").read()
    os.remove(out)
    return text

def total(profile):
    m = re.search(r"^(?:summary|totals): ([0-9]+)", profile, re.M)
    return int(m.group(1)) if m else None

def instructions(bin_dir, base, one):
    """Instruction counts (callgrind), or nothing without valgrind."""
    keys = ("ir_route", "ir_journey", "ir_one")
    if subprocess.run(["sh", "-c", "command -v valgrind"], capture_output=True).returncode != 0:
        return dict.fromkeys(keys)
    # The route set: the instructions inside Price (the benchmark's pricing
    # of one route) over its calls.
    profile = callgrind([bin_dir + "/tavo_bench", "--benchmark_filter=BM_PriceRouteSet",
                         "--benchmark_min_time=0.05"], collect="tavo::(anonymous namespace)::Price*")
    calls, names = 0, {}
    lines = profile.splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"(c?)fn=\((\d+)\)(?: (.*))?", line)
        if not m:
            continue
        if m.group(3):
            names[m.group(2)] = m.group(3)
        if m.group(1) and "::Price(" in names.get(m.group(2), "") and i + 1 < len(lines) and \
                lines[i + 1].startswith("calls="):
            calls += int(lines[i + 1].split("=")[1].split()[0])
    per_route = total(profile) / calls if calls and total(profile) else None
    # A batch of 2,000 journeys less a batch of its first one.
    with open(work + "/journeys.tsv", encoding="utf-8") as f:
        first = [next(f) for _ in range(2000)]
    open(work + "/j2000.tsv", "w", encoding="utf-8").writelines(first)
    open(work + "/j1.tsv", "w", encoding="utf-8").writelines(first[:1])
    runs_ir = []
    for file in ("j2000.tsv", "j1.tsv"):
        with open(work + "/" + file, "rb") as f:
            runs_ir.append(total(callgrind(base + ["--batch", "-"], stdin=f)))
    per_journey = (runs_ir[0] - runs_ir[1]) / 1999 if None not in runs_ir else None
    return dict(zip(keys, (per_route, per_journey, total(callgrind(one)))))

results = measure([Side(t) for t in trees])
journeys = sum(1 for _ in open(work + "/journeys.tsv", encoding="utf-8"))

def fmt(v, pattern, unit=""):
    return "—" if v is None else format(v, pattern) + unit

rows = [
    ("per-route median (route set)", "≤ 5 µs", [fmt(r["route_median_us"], ".1f", " µs") for r in results]),
    ("slowest route", "", ["%s %.1f µs" % r["slowest"] for r in results]),
    ("batch journeys/s, 1 core (CPU time)", "≥ 150,000", [fmt(r["batch1_cpu"], ",.0f") for r in results]),
    ("batch journeys/s, 1 core (wall)", "", [fmt(r["batch1_wall"], ",.0f") for r in results]),
    ("batch journeys/s, %d cores (wall)" % cores, "≥ 1.8 × 1 core",
     [fmt(r["batchN"], ",.0f") + ("" if r["batchN"] is None else " (%.2f×)" % (r["batchN"] / r["batch1_wall"]))
      for r in results]),
    ("start + one journey (wall)", "≤ 4 ms", [fmt(r["one_wall_ms"], ".1f", " ms") for r in results]),
    ("start + one journey (CPU)", "", [fmt(r["one_cpu_ms"], ".1f", " ms") for r in results]),
    ("data load (CPU)", "", [fmt(r["load_ms"], ".1f", " ms") for r in results]),
    ("page faults, start + one journey", "", [fmt(r["one_faults"], ",.0f") for r in results]),
    ("peak memory, one journey", "≤ 8 MB", [fmt(r["one_peak_kb"] / 1024, ".1f", " MB") for r in results]),
    ("peak memory, batch of %s" % format(journeys, ","), "", [fmt(r["batch_peak_kb"] / 1024, ".1f", " MB") for r in results]),
    ("peak memory, batch of %s" % format(4 * journeys, ","), "no growth",
     [fmt(r["batch4_peak_kb"] / 1024, ".1f", " MB") for r in results]),
    ("peak memory, batch, %d cores" % cores, "",
     [fmt(None if r["batchN_peak_kb"] is None else r["batchN_peak_kb"] / 1024, ".1f", " MB") for r in results]),
    ("instructions per route (route set)", "", [fmt(r["ir_route"], ",.0f") for r in results]),
    ("instructions per journey (batch)", "", [fmt(r["ir_journey"], ",.0f") for r in results]),
    ("instructions, start + one journey", "", [fmt(r["ir_one"], ",.0f") for r in results]),
]
print("| measure | goal | " + " | ".join(names) + " |")
print("|---|---|" + "---:|" * len(names))
for label, goal, values in rows:
    print("| %s | %s | %s |" % (label, goal, " | ".join(values)))
print()
print("%d journeys (scripts/make_journeys.py), %d runs of each process measure, %d cores, load average %.2f"
      % (journeys, runs, cores, os.getloadavg()[0]))
if any(r["date"] for r in results):
    print("fares of 2025-06-01 (--date) on the sides that take a date")
PY
