// The library collections on their hot paths: Hashtable lookups and stores with Integer keys (the
// game's key tables), and Random draws (several per frame).

#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "classlib/util/Random.h"
#include "runtime/Arrays.h"
#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

tolv::Runtime& runtime()
{
    static tolv::Runtime* instance = [] {
        tolv::RuntimeConfig config;
        config.objectsHeapSize = 8 << 20;
        config.movableHeapSize = 8 << 20;
        config.torture = false;
        return tolv::Runtime::create(config);
    }();
    return *instance;
}

constexpr int32_t kKeys = 1024;

// Integer keys 0..n-1, kept reachable by the returned array.
ObjectArray* integerKeys(int32_t n)
{
    ObjectArray* keys = ObjectArray::create(n);
    for (int32_t i = 0; i < n; ++i)
        keys->set(i, java_lang_Integer::create(i * 7));
    return keys;
}

java_util_Hashtable* filledTable(ObjectArray* keys)
{
    java_util_Hashtable* table = java_util_Hashtable::create();
    for (int32_t i = 0; i < keys->count(); ++i)
        table->put(keys->get(i), keys->get(i));
    return table;
}

void hashtableGet(benchmark::State& state)
{
    runtime();
    ObjectArray* keys = integerKeys(kKeys);
    java_util_Hashtable* table = filledTable(keys);
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->get(keys->get(i)));
        i = (i + 1) & (kKeys - 1);
    }
}
BENCHMARK(hashtableGet);

// A put that replaces the value of a key already present.
void hashtablePutExisting(benchmark::State& state)
{
    runtime();
    ObjectArray* keys = integerKeys(kKeys);
    java_util_Hashtable* table = filledTable(keys);
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->put(keys->get(i), keys->get((i + 1) & (kKeys - 1))));
        i = (i + 1) & (kKeys - 1);
    }
}
BENCHMARK(hashtablePutExisting);

// Puts of new keys into a fresh table: entry allocation and the rehashes included.
void hashtablePutNew(benchmark::State& state)
{
    runtime();
    ObjectArray* keys = integerKeys(kKeys);
    for (auto _ : state) {
        java_util_Hashtable* table = java_util_Hashtable::create();
        for (int32_t i = 0; i < kKeys; ++i)
            table->put(keys->get(i), keys->get(i));
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(hashtablePutNew);

void randomNextIntBounded(benchmark::State& state)
{
    runtime();
    java_util_Random* random = java_util_Random::create(42);
    int32_t bound = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(random->nextInt(bound));
}
BENCHMARK(randomNextIntBounded)->Arg(100)->Arg(16);

void randomNextInt(benchmark::State& state)
{
    runtime();
    java_util_Random* random = java_util_Random::create(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(random->nextInt());
}
BENCHMARK(randomNextInt);

}

BENCHMARK_MAIN();
