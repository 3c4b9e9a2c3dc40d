#!/usr/bin/env bash
# Starts the program from a build folder, on the demo archive that build made. Further
# arguments go to the program (for example --headless --frames 100 --png last.png).
set -euo pipefail
build="${1:-build}"
if [ ! -x "$build/quellmark" ]; then
  echo "quellmark: the program is not built in $build yet (make run builds it)" >&2
  exit 1
fi
exec "$build/quellmark" --data "$build/data" "${@:2}"
