#!/usr/bin/env bash
# The benchmarks' smoke run: every benchmark of every program the build made (BUILD/bench/) runs
# once, briefly, to its end: QM_BENCH_SMOKE=1 shortens the benchmarks that fix their own
# iteration count (bench/Smoke.h), --benchmark_min_time=0 runs the others a single iteration.
# A figure of such a run means nothing; the run tells that each benchmark still measures
# something. It fails when a program of bench/*.cpp was not built, ends with a failure or a
# signal, runs past its time limit, reports a benchmark that stopped with an error, or reports
# fewer benchmarks than it lists.
#
#   bench/smoke.sh [BUILD]    (default build; the benchmarks target must be built)
#
# QM_BENCH_SMOKE_LIMIT sets each program's time limit in seconds (default 300).
set -uo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
limit="${QM_BENCH_SMOKE_LIMIT:-300}"
# No display and no graphics driver: SDL's dummy drivers (the offscreen video driver loads the
# system's GL libraries, whose own allocations the leak checker of a sanitizer build reports).
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

failed=()
for source in bench/bench_*.cpp; do
    name="$(basename "$source" .cpp)"
    program="$build/bench/$name"
    if [ ! -x "$program" ]; then
        echo "FAILED: $name: $program was not built"
        failed+=("$name")
        continue
    fi
    listed="$("$program" --benchmark_list_tests 2>/dev/null | grep -c .)"
    start=$(date +%s)
    QM_BENCH_SMOKE=1 timeout "$limit" "$program" --benchmark_min_time=0 --benchmark_out_format=json \
        --benchmark_out="$out/$name.json" >"$out/$name.txt" 2>&1
    status=$?
    took=$(($(date +%s) - start))
    # The benchmarks reported, and those that stopped with an error, with its message.
    verdict="$(python3 - "$out/$name.json" "$listed" <<'EOF'
import json, sys
try:
    with open(sys.argv[1]) as f:
        runs = json.load(f).get("benchmarks", [])
except (OSError, ValueError) as e:
    print(f"no report ({e})")
    sys.exit(0)
listed = int(sys.argv[2])
errors = [f"{r['name']}: {r.get('error_message', '')}" for r in runs if r.get("error_occurred")]
if errors:
    print("; ".join(errors))
elif len(runs) < listed:
    print(f"{len(runs)} of the {listed} benchmarks it lists reported")
EOF
)"
    if [ $status -eq 124 ]; then
        verdict="still running after ${limit} s${verdict:+; $verdict}"
    elif [ $status -ne 0 ]; then
        verdict="status $status${verdict:+; $verdict}"
    fi
    if [ -n "$verdict" ] || [ "$listed" -eq 0 ]; then
        echo "FAILED: $name (${took} s): ${verdict:-it lists no benchmark}"
        tail -n 20 "$out/$name.txt" | sed 's/^/    /'
        echo
        failed+=("$name")
    else
        echo "ok: $name: $listed benchmarks in ${took} s"
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "benchmark smoke run: ${#failed[@]} program(s) failed: ${failed[*]}"
    exit 1
fi
echo "benchmark smoke run: every benchmark ran to its end"
