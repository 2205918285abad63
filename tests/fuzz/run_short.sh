#!/bin/sh
# Runs one fuzz target for a few seconds from its seed corpus; new inputs
# go to a work corpus in the build folder. Any finding fails (libFuzzer
# exits non-zero and leaves the input as crash-*/leak-*/timeout-*).
#   run_short.sh TARGET SECONDS WORK_DIR SEED_DIR
set -eu
target="$1" seconds="$2" work="$3" seeds="$4"
mkdir -p "$work"
cd "$work/.."
exec "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 "$work" "$seeds"
