#!/usr/bin/env bash
# Regenerates the play-through's golden frames: runs the quick-race script headless and writes the
# screen at every checkpoint of tests/e2e/golden/checkpoints.txt to tests/e2e/golden/<name>.png,
# with the hashes the test compares in tests/e2e/golden/hashes.txt. Look at every PNG before
# committing it.
#   scripts/update-e2e-goldens.sh [BUILD]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
golden=tests/e2e/golden
cmake --build "$build" -j "${JOBS:-3}" --target quellmark >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
args=()
while read -r name frame; do
  case "$name" in ''|'#'*) continue ;; esac
  args+=(--png-at "$frame:$work/$name.png")
done < "$golden/checkpoints.txt"

# The frame limit and script are the quick-race test's own.
"$build/quellmark" --headless --log --frames 3000 --data "$build/data" --save "$work/save" \
  --script tests/e2e/scripts/quick-race.script "${args[@]}" >/dev/null

{
  echo "# name frame hash: FNV-1a 64 of the 480x640 screen at that frame of the quick-race script"
  echo "# (written by scripts/update-e2e-goldens.sh; the PNGs beside this file show the frames)"
  while read -r name frame; do
    case "$name" in ''|'#'*) continue ;; esac
    hash="$(grep -E "^capture $frame: " "$work/save/log.txt" | head -n 1 | cut -d' ' -f3)"
    if [ -z "$hash" ]; then
      echo "update-e2e-goldens: no frame $frame ($name) in the run" >&2
      exit 1
    fi
    cp "$work/$name.png" "$golden/$name.png"
    echo "$name $frame $hash"
  done < "$golden/checkpoints.txt"
} > "$golden/hashes.txt.new"
mv "$golden/hashes.txt.new" "$golden/hashes.txt"
echo "update-e2e-goldens: $(grep -vc '^#' "$golden/hashes.txt") frames in $golden"
