#!/usr/bin/env bash
# Installs what is missing, builds TAVO and its data set, and starts it.
#   ./scripts/run.sh              start the program
#   ./scripts/run.sh --cli ARGS   run the command-line calculator with ARGS
#                                 (tavo-calc; ./scripts/run.sh --cli --help)
# Only what is run is built: the calculator or the windowed program, and
# the data set (the tests are built by ./scripts/test.sh). The set-up
# writes its progress to the standard error, so that the calculator's
# standard output (a report, JSON) stays its own; the exit code is the
# program's.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--cli" ]; then
  TAVO_BUILD_TARGETS="tavo-calc tavo_data" ./scripts/setup.sh build >&2
else
  # The windowed program where this checkout has it.
  TAVO_BUILD_TARGETS="tavo tavo_data" ./scripts/setup.sh build >&2
fi
if [ "${1:-}" = "--cli" ]; then
  shift
  exec ./build/bin/tavo-calc "$@"
fi
if [ -x ./build/bin/tavo ]; then
  exec ./build/bin/tavo "$@"
fi
echo "The windowed program is not part of this build; the calculator runs with: ./scripts/run.sh --cli --help" >&2
exit 1
