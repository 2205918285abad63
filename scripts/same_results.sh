#!/usr/bin/env bash
# Shows that a change left every result as it was: the reports of the
# benchmark's route set and the answers of a batch of real journeys
# (scripts/make_journeys.py, 24,000 by default) with the report text of
# every priced journey, byte for byte, from BASE and from this checkout.
#   scripts/same_results.sh [BASE]      (a commit, default HEAD~1)
# Builds both sides as scripts/bench.sh does (build-bench-base/ and
# build-bench/). Exit 0 when everything is identical, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BASE="${1:-HEAD~1}"
JOURNEYS="${TAVO_SAME_JOURNEYS:-24000}"
source scripts/bench_sides.sh
BASE_SHA="$(git rev-parse --verify "$BASE^{commit}")"
BASE_TREE="$(base_tree "$BASE_SHA")"
build_side "$BASE_TREE"
build_side "$ROOT"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
python3 scripts/make_journeys.py "$ROOT/build-bench/bin" "$JOURNEYS" >"$WORK/journeys.tsv"

# A side's results into $WORK/<side>: the route set's reports, the batch's
# JSON lines (on all cores where the side can), the same with the report
# file of the priced journeys, and the exit codes.
results() {
  local tree="$1" out="$WORK/$2" bin="$1/build-bench/bin" date=() jobs=()
  mkdir -p "$out"
  TAVO_BENCH_REPORTS="$out/routes.txt" "$bin/tavo_bench" --benchmark_filter='BM_PriceRoute/tokyo-osaka/' \
    --benchmark_min_time=0.01 >/dev/null 2>&1
  local help
  help="$("$bin/tavo-calc" --help)"
  case "$help" in *--date*) date=(--date 2025-06-01) ;; esac
  case "$help" in *--jobs*) jobs=(--jobs "$(nproc)") ;; esac
  local code=0
  # The answers as the batch gives them (on every core where the side can),
  # then once more with the report of every priced journey appended to a file.
  "$bin/tavo-calc" --data "$bin" "${date[@]}" "${jobs[@]}" --batch "$WORK/journeys.tsv" \
    >"$out/batch.jsonl" || code=$?
  "$bin/tavo-calc" --data "$bin" "${date[@]}" --batch "$WORK/journeys.tsv" --output "$out/reports.txt" \
    >"$out/batch-output.jsonl" || code=$((code * 10 + $?))
  echo "$code" >"$out/exit"
}
results "$BASE_TREE" old
results "$ROOT" new

status=0
for f in routes.txt batch.jsonl batch-output.jsonl reports.txt exit; do
  if cmp -s "$WORK/old/$f" "$WORK/new/$f"; then
    echo "same: $f ($(wc -c <"$WORK/new/$f") bytes)"
  else
    echo "DIFFERENT: $f"
    diff "$WORK/old/$f" "$WORK/new/$f" | head -20 || true
    status=1
  fi
done
priced="$(grep -c '"message":null' "$WORK/new/batch.jsonl" || true)"
echo "$(wc -l <"$WORK/journeys.tsv") journeys, $priced priced; base $(git rev-parse --short "$BASE_SHA")"
exit "$status"
