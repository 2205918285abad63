#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds (default 60) in the clang
# sanitizer build (build-asan, shared with scripts/test.sh). New inputs are
# kept in build-asan/fuzz-corpus/<target> and reused by the next run; the
# seeds are in tests/fuzz/corpus/<target>. Prints the executions of each
# target and adds them to build-asan/fuzz-corpus/executions.tsv (totals
# over all runs). Any finding (crash, sanitizer report, leak, timeout)
# stops with a non-zero exit; the input is left as crash-*/leak-*/timeout-*
# in build-asan/fuzz-corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
shift || true

TAVO_BUILD_TARGETS=tavo_fuzzers ./scripts/setup.sh build-asan -DTAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTAVO_FUZZ=ON

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
# The data-file targets write their scratch set for every input: in memory
# where the machine has a RAM-backed /dev/shm.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
WORK="build-asan/fuzz-corpus"
mkdir -p "$WORK"
TOTALS="$WORK/executions.tsv"
touch "$TOTALS"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in build-asan/bin/fuzz_*; do targets+=("$(basename "$t")"); done
fi

status=0
for t in "${targets[@]}"; do
  mkdir -p "$WORK/$t"
  log="$WORK/$t.log"
  if (cd "$WORK" && "../bin/$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072 \
        -print_final_stats=1 "$t" "../../tests/fuzz/corpus/$t") >"$log" 2>&1; then
    result="ok"
  else
    result="FINDING (see $log)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  runs=${runs:-0}
  # Under a lock: several runs may share the totals.
  {
    flock 9
    before=$(awk -F'\t' -v t="$t" '$1 == t { print $2 }' "$TOTALS")
    total=$(( ${before:-0} + runs ))
    awk -F'\t' -v t="$t" '$1 != t' "$TOTALS" >"$TOTALS.new.$$"
    printf '%s\t%s\n' "$t" "$total" >>"$TOTALS.new.$$"
    mv "$TOTALS.new.$$" "$TOTALS"
  } 9>"$TOTALS.lock"
  printf '%-24s %12s executions this run, %14s in total  %s\n' "$t" "$runs" "$total" "$result"
done
exit $status
