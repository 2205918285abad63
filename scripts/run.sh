#!/usr/bin/env bash
# Installs what is missing, builds TAVO and its data set, and starts it.
#   ./scripts/run.sh              start the program
#   ./scripts/run.sh --cli ARGS   run the command-line calculator with ARGS
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh build
if [ "${1:-}" = "--cli" ]; then
  shift
fi
exec ./build/bin/tavo-calc "$@"
