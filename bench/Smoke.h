#pragma once
// The smoke run (bench/smoke.sh, which CI runs): with QM_BENCH_SMOKE set to anything but 0 in the
// environment, a benchmark that fixes its own iteration count runs the brief count instead, so
// that every benchmark of every program runs once, briefly, to its end. The others run a single
// iteration through --benchmark_min_time=0, which the smoke run passes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace bench_smoke {

inline bool on()
{
    const char* value = std::getenv("QM_BENCH_SMOKE");
    return value && *value && std::strcmp(value, "0") != 0;
}

// `full` iterations, or `brief` in the smoke run.
inline benchmark::IterationCount iterations(benchmark::IterationCount full, benchmark::IterationCount brief)
{
    return on() ? brief : full;
}

}
