#!/usr/bin/env bash
# Starts the program from a build folder.
set -euo pipefail
build="${1:-build}"
if [ -x "$build/quellmark" ]; then
  exec "$build/quellmark" "${@:2}"
fi
echo "quellmark: the game executable is not built yet; only the runtime and its tests exist so far." >&2
exit 1
