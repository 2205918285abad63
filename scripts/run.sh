#!/usr/bin/env bash
# Installs what is missing, builds TAVO and its data set, and starts it.
#   ./scripts/run.sh [switches]   start the windowed program (tavo), with
#                                 its command-line switches (/A, /C, /O file ...)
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
  shift
  TAVO_BUILD_TARGETS="tavo-calc tavo_data" ./scripts/setup.sh build >&2
  exec ./build/bin/tavo-calc "$@"
fi
TAVO_BUILD_TARGETS="tavo tavo_data" ./scripts/setup.sh build >&2
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: start ./scripts/run.sh on a desktop (or set DISPLAY)." >&2
  exit 1
fi
exec ./build/bin/tavo "$@"
