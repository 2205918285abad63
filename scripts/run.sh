#!/usr/bin/env bash
# Installs what is missing, builds TAVO and its data set, and starts it.
#   ./scripts/run.sh [switches]   start the windowed program (tavo), with
#                                 its command-line switches (/A, /C, /O file ...)
#   ./scripts/run.sh --cli ARGS   run the command-line calculator with ARGS
#                                 (tavo-calc; ./scripts/run.sh --cli --help)
# The set-up writes its progress to the standard error, so that the
# calculator's standard output (a report, JSON) stays its own; the exit
# code is the program's.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what is run is built: the program (or the calculator) and the data set.
if [ "${1:-}" = "--cli" ]; then
  shift
  TAVO_TARGETS="tavo-calc tavo_data" ./scripts/setup.sh build >&2
  exec ./build/bin/tavo-calc "$@"
fi
TAVO_TARGETS="tavo tavo_data" ./scripts/setup.sh build >&2
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: start ./scripts/run.sh on a desktop (or set DISPLAY)." >&2
  exit 1
fi
exec ./build/bin/tavo "$@"
