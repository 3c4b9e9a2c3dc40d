#!/usr/bin/env bash
# What the scripted play-throughs reach: builds the program with gcov counters (build-cov/), runs
# only the e2e play-throughs (ctest label e2e), and reports the share of the functions in game/
# that ran, with the list of those that never ran. Functions listed in
# scripts/coverage-unreachable.txt (one `file function-name  # reason` per line) are reported apart
# as unreachable by design.
#   scripts/e2e-coverage.sh [BUILD_DIR]   (default: build-cov)
# Writes BUILD_DIR/coverage/report.txt and prints its summary.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-cov}"
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQM_COVERAGE=ON -DQM_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target quellmark test_e2e demo_archive

# Counters from an earlier run would add to this one.
find "$build" -name '*.gcda' -delete
# A play-through that fails (a debug build with counters is slow, and a loaded machine can run
# one past its time limit) still leaves the counters of what ran: the report is made anyway and
# the script ends with the failure.
status=0
(cd "$build" && ctest -L e2e -j "$jobs" --output-on-failure) || status=$?

out="$build/coverage"
rm -rf "$out" && mkdir -p "$out"
# One JSON record per object of the game's libraries.
find "$build/game" -name '*.gcda' | sort | while read -r gcda; do
  gcov --json-format --stdout --object-directory "$(dirname "$gcda")" "$gcda" 2>/dev/null
  echo
done > "$out/gcov.jsonl"

python3 - "$out" scripts/coverage-unreachable.txt <<'EOF'
import json, os, sys
out, unreachable_path = sys.argv[1], sys.argv[2]
root = os.getcwd()

# A function is keyed by its file under game/ and its start line, so an inline function compiled
# into many objects counts once, run if any object ran it.
functions = {}
with open(os.path.join(out, "gcov.jsonl")) as f:
    for line in f:
        line = line.strip()
        if not line:
            continue
        for record in json.loads(line).get("files", []):
            path = os.path.normpath(os.path.join(record.get("file", "")))
            if os.path.isabs(path):
                path = os.path.relpath(path, root)
            if not path.startswith("game/"):
                continue
            for fn in record.get("functions", []):
                key = (path, fn["start_line"])
                name = fn.get("demangled_name", fn["name"])
                runs = fn["execution_count"]
                old = functions.get(key)
                functions[key] = (name, max(runs, old[1] if old else 0))

unreachable = {}
if os.path.exists(unreachable_path):
    with open(unreachable_path) as f:
        for line in f:
            text = line.split("#", 1)
            entry = text[0].strip()
            if not entry:
                continue
            file, name = entry.split(None, 1)
            unreachable[(file, name.strip())] = text[1].strip() if len(text) > 1 else ""

total = len(functions)
ran = sum(1 for _, runs in functions.values() if runs > 0)
unrun = sorted((path, line, name) for (path, line), (name, runs) in functions.items() if runs == 0)
by_design = [(p, l, n) for p, l, n in unrun if any(p == f and n.startswith(u) for f, u in unreachable)]
open_list = [(p, l, n) for p, l, n in unrun if (p, l, n) not in by_design]

with open(os.path.join(out, "report.txt"), "w") as r:
    r.write(f"functions in game/: {total}\n")
    r.write(f"run by the e2e play-throughs: {ran} ({100.0 * ran / max(total, 1):.1f}%)\n")
    r.write(f"never run, unreachable by design: {len(by_design)}\n")
    r.write(f"never run, not accounted for: {len(open_list)}\n\n")
    r.write("## Never run, not accounted for\n")
    for p, l, n in open_list:
        r.write(f"{p}:{l} {n}\n")
    r.write("\n## Never run, unreachable by design\n")
    for p, l, n in by_design:
        reason = next(v for (f, u), v in unreachable.items() if p == f and n.startswith(u))
        r.write(f"{p}:{l} {n}  # {reason}\n")
with open(os.path.join(out, "report.txt")) as r:
    print("".join(r.readlines()[:4]), end="")
print(f"e2e-coverage: the full report is {os.path.join(out, 'report.txt')}")
EOF
if [ "$status" -ne 0 ]; then
  echo "e2e-coverage: some play-throughs failed (ctest status $status); the figures count only what ran" >&2
fi
exit "$status"
